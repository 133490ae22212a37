/* Text that came off the wire, made safe to show: a hostile reference must
 * not be able to move the cursor, forge an output line or break the JSON. */
#ifndef IOR_TEXT_ESCAPE_H
#define IOR_TEXT_ESCAPE_H

#include <string>

#include <glib.h>

// Printable ASCII and valid UTF-8 pass through, except the backslash, which
// becomes "\\". ASCII control characters and DEL become "\n", "\t", "\r" or
// "\xNN"; C1 controls, Unicode format characters, separators other than the
// ASCII space (space, line and paragraph separators) and unassigned,
// surrogate and private-use code points become "\u{XXXX}"; every octet that
// is not part of valid UTF-8 becomes "\xNN". The result is valid UTF-8
// without control characters.
std::string text_escape(const guint8 *data, gsize len);
void text_escape_append(std::string &out, const guint8 *data, gsize len);
std::string text_escape(const char *s);
// How many octets from the start text_escape passes through as they are
// (printable ASCII other than the backslash): all of them for most text.
gsize text_plain_prefix(const guint8 *data, gsize len);
// Whether the text holds anything that text_escape would escape other than
// a backslash: control, format or separator characters, or octets that are
// not UTF-8.
bool text_has_hidden(const guint8 *data, gsize len);

// The escaped text between double quotes.
std::string text_quoted(const guint8 *data, gsize len);
std::string text_quoted(const char *s);

// Lower-case hex, two digits an octet, nothing between them.
std::string hex_string(const guint8 *data, gsize len);
void hex_append(std::string &out, const guint8 *data, gsize len);

#endif
