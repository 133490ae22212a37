/* What the tool writes, it reads back. A reference or URL printed on a
 * line of its own is never longer than the lines the inputs are read in
 * (kMaxLine), so that "ior rewrite ... | ior decode" cannot fail on the
 * tool's own output. Inputs keep that limit, rather than one raised for
 * the longest line a rewrite could make (a new host can make a reference
 * ten times longer), because a line and the reference decoded from it are
 * held whole: a 1 MiB line of small profiles takes some 30 MB to decode
 * and 60 MB to explain, and the tool reads untrusted logs. */
#ifndef IOR_LINE_FITS_H
#define IOR_LINE_FITS_H

#include <string_view>

#include <glib.h>

// TRUE when a line of length characters (without its newline) fits; FALSE,
// reported at where, when it does not: what ("the rewritten reference")
// is then not written.
bool ior_line_fits(std::string_view where, gsize length, std::string_view what);

#endif
