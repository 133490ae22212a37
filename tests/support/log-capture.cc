#include "support/log-capture.h"

LogCapture::LogCapture() { previous_ = g_log_set_default_handler(handler, this); }

LogCapture::~LogCapture() {
  // g_log_set_default_handler hands back the handler it replaced; with none
  // installed before, that is GLib's own.
  g_log_set_default_handler(previous_, previous_data_);
}

std::vector<std::string> LogCapture::warnings() const {
  std::vector<std::string> out;
  for (const auto &m : messages_)
    if (m.domain.empty() && (m.level & G_LOG_LEVEL_WARNING)) out.push_back(m.text);
  return out;
}

void LogCapture::handler(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer self) {
  static_cast<LogCapture *>(self)->messages_.push_back({domain ? domain : "", level, message ? message : ""});
}
