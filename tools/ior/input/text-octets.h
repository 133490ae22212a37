/* The octets a reference's text stands for: "IOR:" and hex as they are, a
 * corbaloc: URL as the module's writer writes its addresses as profiles. */
#ifndef IOR_INPUT_TEXT_OCTETS_H
#define IOR_INPUT_TEXT_OCTETS_H

#include <string_view>

#include <glib.h>

// White space around the text is ignored. NULL with error set when the text
// is not well formed.
GBytes *ior_text_octets(const char *text, GError **error);

// "IOR:" and hex, white space around it ignored, turned into octets in
// one pass with a table: the octets ior_text_octets gives for the text.
// NULL, without an error, for any other text or one that is not well
// formed: the slow path (ior_text_check, then ior_text_octets) takes it
// and names what is wrong.
GBytes *ior_hex_octets(std::string_view text);

// The n octets that the 2n hex digits at text stand for, into out: FALSE
// (out then partly written) when a character is not a hex digit.
bool ior_hex_decode(const char *text, gsize n, guint8 *out);

// Whether the text is "IOR:" and hex digits alone (an odd number of them
// too), white space around it ignored.
bool ior_text_is_hex_reference(std::string_view text);

// Where the text of a stringified reference first goes wrong, before any
// octet is read: an empty text, a missing, wrong or colon-less prefix, the
// prefix alone, a character that is not a hex digit, an odd number of
// digits, quotes around the reference, a byte-order mark before it, a line
// of bare hex digits (a reference folded over lines). FALSE with error (IOR_INPUT_ERROR) set and
// *column the 1-based octet of the text that is wrong (1 for an empty one);
// the code is IOR_INPUT_ERROR_NOT_A_REFERENCE when the text has no sign of
// a reference at all.
// A corbaloc: URL is parsed, and its first fault named by its column.
bool ior_text_check(std::string_view text, gsize *column, GError **error);

#endif
