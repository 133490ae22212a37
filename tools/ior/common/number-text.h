/* Numbers as text without printf: the outputs format a few numbers for
 * every field of every reference, and a printf call costs more than the
 * rest of the line. Each appends to a string or writes into a small
 * buffer that the caller holds. */
#ifndef IOR_NUMBER_TEXT_H
#define IOR_NUMBER_TEXT_H

#include <charconv>
#include <string>
#include <string_view>

#include <glib.h>

namespace ior {

// Decimal, as %u or %d would write it.
template <class Int>
inline void append_decimal(std::string &out, Int v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, gsize(r.ptr - buf));
}

// Lower-case hex digits of v, `digits` of them, the most significant
// first (as "%0*x" for a value that fits).
inline char *hex_digits(char *to, guint64 v, int digits) {
  static const char kHex[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; i--, v >>= 4) to[i] = kHex[v & 15];
  return to + digits;
}

// "0x%08x": a registry id (a code set, an ORB type) or a tag.
struct Hex32 {
  explicit Hex32(guint32 v) {
    buf[0] = '0';
    buf[1] = 'x';
    hex_digits(buf + 2, v, 8);
  }
  std::string_view view() const { return {buf, sizeof buf}; }
  char buf[10];
};

inline void append_hex32(std::string &out, guint32 v) { out.append(Hex32(v).view()); }

// "0x%02x".
inline void append_hex8(std::string &out, guint8 v) {
  char buf[4] = {'0', 'x'};
  hex_digits(buf + 2, v, 2);
  out.append(buf, 4);
}

}  // namespace ior

#endif
