/*
 * Writes a time as UTC text, or "?" when it cannot be converted.
 */
#include "net/tls-report.h"

#include <ctime>

std::string tls_time_text(gint64 seconds) {
  time_t t = time_t(seconds);
  struct tm tm {};
  char buf[40];
  if (!gmtime_r(&t, &tm) || !strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm)) return "?";
  return buf;
}
