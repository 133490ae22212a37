/* The search both scans of `ior scan` start from: the next colon that may
 * end a prefix they look for ("IOR:", "corbaloc:", "corbaname:", "IDL:",
 * "RMI:", "DCE:", "LOCAL:"), that is a colon behind one of the letters l,
 * i, e, r, c in either case. Thirty-two octets at a time where the
 * processor has AVX2, else sixteen: the colons of timestamps and of most
 * text fall out without a look each. */
#ifndef IOR_COMMON_COLON_SEARCH_H
#define IOR_COMMON_COLON_SEARCH_H

#include <glib.h>

namespace ior {

inline bool prefix_letter(guint8 c) {
  c |= 0x20;
  return c == 'l' || c == 'i' || c == 'e' || c == 'r' || c == 'c';
}

// The offset of the first such colon in data[from, n), n when there is none.
gsize find_prefix_colon(const guint8 *data, gsize n, gsize from);

// The same from 0, counting the newlines on the way: *lines the newlines
// before the colon found and *line_start the offset just past the last of
// them (0 when none).
gsize find_prefix_colon_in_lines(const guint8 *data, gsize n, gsize *lines, gsize *line_start);

}  // namespace ior

#endif
