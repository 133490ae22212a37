/*
 * Returns the text unchanged in a UTF-8 locale, and otherwise with a few typographic characters
 * replaced by ASCII.
 */
#include "common/console-text.h"

#include <glib.h>

namespace ior {

std::string console_text(std::string_view s) {
  std::string out(s);
  if (g_get_charset(nullptr)) return out;
  static const struct {
    std::string_view from, to;
  } kAscii[] = {{"\u2026", "..."}, {"\u201c", "\""}, {"\u201d", "\""}, {"\u2018", "'"}, {"\u2019", "'"}, {"\u2260", "!="}};
  // Each search resumes behind the replacement, so inserted text is not scanned again.
  for (const auto &a : kAscii)
    for (gsize at = out.find(a.from); at != std::string::npos; at = out.find(a.from, at + a.to.size()))
      out.replace(at, a.from.size(), a.to);
  return out;
}

}  // namespace ior
