/* Text that came off the wire, made safe to show: a hostile reference must
 * not be able to move the cursor, forge an output line or break the JSON. */
#ifndef IOR_TEXT_ESCAPE_H
#define IOR_TEXT_ESCAPE_H

#include <string>
#include <string_view>

#include <glib.h>

// Printable ASCII and valid UTF-8 pass through, except the backslash, which
// becomes "\\", and (quoted: for text shown between double quotes) the
// double quote, which becomes "\"". ASCII control characters and DEL become
// "\n", "\t", "\r" or "\xNN"; C1 controls, Unicode format characters,
// separators other than the ASCII space (space, line and paragraph
// separators) and unassigned, surrogate and private-use code points become
// "\u{XXXX}"; every octet that is not part of valid UTF-8 becomes "\xNN".
// The result is valid UTF-8 without control characters.
std::string text_escape(const guint8 *data, gsize len);
void text_escape_append(std::string &out, const guint8 *data, gsize len, bool quoted = false);
std::string text_escape(const char *s);
// Opaque octets (an object key), one by one: printable ASCII as it is but
// the backslash ("\\") and, quoted, the double quote ("\""), every other
// octet "\xNN". Nothing is taken for UTF-8.
void octets_escape_append(std::string &out, const guint8 *data, gsize len, bool quoted);
// An octet both escapes pass through as it is: printable ASCII other than
// the backslash and the double quote (which only text between quotes
// escapes, but which the fast paths leave to the slow one).
inline bool text_plain_octet(guint8 c) { return c >= 0x20 && c < 0x7f && c != '\\' && c != '"'; }
// Whether all eight octets of a word are (the classic tests for a byte
// below n and for a zero byte, of the word and of it xor 0x7f, '\\' and
// '"': an octet is not when it is below 0x20, has its top bit set, or is
// 0x7f, the backslash or the double quote).
inline bool text_plain_word(guint64 x) {
  constexpr guint64 kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const guint64 del = x ^ (kOnes * 0x7f), slash = x ^ (kOnes * '\\'), quote = x ^ (kOnes * '"');
  return !((((x - kOnes * 0x20) & ~x) | x | ((del - kOnes) & ~del) | ((slash - kOnes) & ~slash) |
            ((quote - kOnes) & ~quote)) &
           kHigh);
}
// How many octets from the start text_escape passes through as they are:
// all of them for most text.
gsize text_plain_prefix(const guint8 *data, gsize len);
// Whether the text holds anything that text_escape would escape other than
// a backslash: control, format or separator characters, or octets that are
// not UTF-8.
bool text_has_hidden(const guint8 *data, gsize len);

// The escaped text between double quotes (text_escape, quoted).
std::string text_quoted(const guint8 *data, gsize len);
std::string text_quoted(const char *s);
std::string text_quoted(std::string_view s);
// Opaque octets between double quotes (octets_escape_append, quoted).
std::string octets_quoted(const guint8 *data, gsize len);

// UTF-8 as a JSON string holds it: NULs allowed (as \u0000), where GLib's
// validation refuses them.
bool utf8_valid_with_nul(const char *s, gsize len);
// The text with each octet that is not part of valid UTF-8 replaced by
// U+FFFD, its NULs kept.
std::string utf8_made_valid_with_nul(const char *s, gsize len);

// Lower-case hex, two digits an octet, nothing between them.
std::string hex_string(const guint8 *data, gsize len);
void hex_append(std::string &out, const guint8 *data, gsize len);
// The same into room for 2 * len octets at to; returns where they end.
char *hex_write(char *to, const guint8 *data, gsize len);
// A reference's octets (an encapsulation) as its stringified form:
// "IOR:" and the hex above.
std::string ior_string(const guint8 *data, gsize len);

#endif
