/*
 * Sends what GLib logs to the vector of the thread's current capture, or to the reporter as a note
 * when there is none. Each capture keeps the pointer it replaced and puts it back, so nested
 * captures must end in reverse order, on the thread that made them.
 */
#include "common/log-capture.h"

#include <cstring>

#include <glib.h>

#include "common/report.h"

namespace ior {

namespace {

thread_local std::vector<std::string> *capturing = nullptr;

void on_log(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer) {
  // Tested before the capture: GLib aborts after a fatal message, so a collected one would never
  // be shown.
  if (level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) {
    g_log_default_handler(domain, level, message, nullptr);
    return;
  }
  if (capturing) {
    capturing->emplace_back(message);
    return;
  }
  // Only the first line: some messages run on over several.
  const char *nl = strchr(message, '\n');
  report(Grade::kNote, "", nl ? std::string_view(message, gsize(nl - message)) : std::string_view(message));
}

}  // namespace

void install_log_handler() {
  static gsize done = 0;
  if (g_once_init_enter(&done)) {
    g_log_set_default_handler(on_log, nullptr);
    g_once_init_leave(&done, 1);
  }
}

LogCapture::LogCapture(std::vector<std::string> *messages) : previous_(capturing) {
  install_log_handler();
  capturing = messages;
}

LogCapture::~LogCapture() { capturing = previous_; }

}  // namespace ior
