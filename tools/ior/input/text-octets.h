/* The octets a reference's text stands for: "IOR:" and hex as they are, a
 * corbaloc: URL as the module's writer writes its addresses as profiles. */
#ifndef IOR_INPUT_TEXT_OCTETS_H
#define IOR_INPUT_TEXT_OCTETS_H

#include <glib.h>

// White space around the text is ignored. NULL with error set when the text
// is not well formed (the message names the character position).
GBytes *ior_text_octets(const char *text, GError **error);

#endif
