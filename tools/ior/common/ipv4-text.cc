#include "common/ipv4-text.h"

#include <arpa/inet.h>

bool ipv4_from_text(const char *text, guint8 out[4]) {
  if (!text) return false;
  const char *p = text;
  guint32 parts[3];
  int dots = 0;
  guint64 v;
  for (;;) {
    // Each part starts with a digit: no sign, no space, no empty part.
    if (!g_ascii_isdigit(*p)) return false;
    int base = 10;
    if (*p == '0') {
      base = 8;
      p++;
      if (*p == 'x' || *p == 'X') {
        // "0x" and no hex digit is a 0 with an 'x' behind it: refused.
        if (!g_ascii_isxdigit(p[1])) return false;
        base = 16;
        p++;
      }
    }
    v = 0;
    for (;; p++) {
      int d = base == 16 ? g_ascii_xdigit_value(*p) : g_ascii_isdigit(*p) ? *p - '0' : -1;
      // An 8 or 9 in an octal part ends the number there, and what is
      // left behind it is refused below.
      if (d < 0 || d >= base) break;
      v = v * guint(base) + guint(d);
      if (v > G_MAXUINT32) return false;
    }
    if (*p != '.') break;
    if (dots == 3 || v > 0xff) return false;
    parts[dots++] = guint32(v);
    p++;
  }
  if (*p != '\0') return false;
  // The last part fills what the parts before it leave.
  static const guint64 kLast[4] = {G_MAXUINT32, 0xffffff, 0xffff, 0xff};
  if (v > kLast[dots]) return false;
  guint32 addr = 0;
  for (int i = 0; i < dots; i++) addr |= parts[i] << (24 - 8 * i);
  addr |= guint32(v);
  out[0] = guint8(addr >> 24);
  out[1] = guint8(addr >> 16);
  out[2] = guint8(addr >> 8);
  out[3] = guint8(addr);
  return true;
}

bool ipv4_legacy_spelling(const char *text, guint8 out[4]) {
  guint8 strict[4];
  return ipv4_from_text(text, out) && inet_pton(AF_INET, text, strict) != 1;
}

std::string ipv4_dotted(const guint8 a[4]) {
  char s[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, a, s, sizeof s);
  return s;
}
