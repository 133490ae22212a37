/* Captures what the module logs, so tests compare the exact text of each
 * warning and count where it came. */
#ifndef TESTS_SUPPORT_LOG_CAPTURE_H
#define TESTS_SUPPORT_LOG_CAPTURE_H

#include <string>
#include <vector>

#include <glib.h>

struct LoggedMessage {
  std::string domain;  // "" for none
  GLogLevelFlags level;
  std::string text;
};

// While alive, every non-fatal message of any domain goes to messages()
// instead of stderr. Not thread-safe; one at a time.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  const std::vector<LoggedMessage> &messages() const { return messages_; }
  // The texts of the warnings logged with no domain, in order.
  std::vector<std::string> warnings() const;
  void clear() { messages_.clear(); }

 private:
  static void handler(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer self);
  std::vector<LoggedMessage> messages_;
  GLogFunc previous_;
  gpointer previous_data_ = nullptr;
};

#endif
