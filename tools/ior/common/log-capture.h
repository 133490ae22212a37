/* What the module logs (its warnings about odd input), taken by the tool:
 * collected while a LogCapture lives on the thread, so that a command can
 * say it of the reference it was reading; printed as a note otherwise.
 * Fatal messages keep GLib's handling. One handler for the process,
 * installed once. */
#ifndef IOR_COMMON_LOG_CAPTURE_H
#define IOR_COMMON_LOG_CAPTURE_H

#include <string>
#include <vector>

namespace ior {

void install_log_handler();

class LogCapture {
 public:
  // Each message goes to *messages, whole, while this lives.
  explicit LogCapture(std::vector<std::string> *messages);
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

 private:
  std::vector<std::string> *previous_;
};

}  // namespace ior

#endif
