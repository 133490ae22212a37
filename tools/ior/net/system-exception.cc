/*
 * Decodes a system exception from a reply and words it for display; the short name cut from its id
 * also serves to look up what the minor code means.
 */
#include "net/system-exception.h"

#include "common/text-escape.h"
#include "wire/cursor.h"
#include "wire/minor-codes.h"

namespace cdr = ior::cursor;

bool system_exception_read(RecvBuffer *b, SystemException *out) {
  char *id = cdr::get_string(b);
  if (!id) return false;
  out->id = text_escape(id);
  g_free(id);
  return cdr::get_ulong(b, &out->minor) && cdr::get_ulong(b, &out->completed);
}

std::string system_exception_text(const SystemException &e) {
  static const char *const kCompleted[] = {"YES", "NO", "MAYBE"};
  std::string name = exception_short_name(e.id);
  char raw[64];
  g_snprintf(raw, sizeof raw, " (minor 0x%08x, completed %s)", e.minor,
             e.completed < G_N_ELEMENTS(kCompleted) ? kCompleted[e.completed] : "?");
  std::string meaning = minor_code_text(name.c_str(), e.minor);
  return name + raw + (meaning.empty() ? "" : ": " + meaning);
}

// Cuts at the last colon, then takes what follows the last slash or colon before it. An id without
// a colon is used to its end: "a/B" gives "B".
std::string exception_short_name(const std::string &id) {
  gsize end = id.rfind(':');
  if (end == std::string::npos || end == 0) end = id.size();
  gsize start = id.find_last_of("/:", end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return id.substr(start, end - start);
}
