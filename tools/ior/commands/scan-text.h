/* The text inputs of `ior scan`: lines read in blocks, each run judged at
 * its FILE:LINE:COLUMN. A large regular file is cut at line starts into
 * pieces scanned at once, each by a scanner of its own. A piece writes
 * once the pieces before it have (then it knows their lines) and holds
 * what it found until then, up to a cap at which it waits; a run cut at a
 * piece's end is followed into the next piece's lines by its own scanner.
 * The output is the one a single scan writes. */
#ifndef IOR_SCAN_TEXT_H
#define IOR_SCAN_TEXT_H

#include <glib.h>

#include "commands/scan-judge.h"
#include "commands/scan-source.h"

// Lines of text from src, whose first head_len octets were read already
// (head), in up to `pieces` pieces at once. FALSE when the input could not
// be read whole.
bool scan_text(ScanSource &src, const guint8 *head, gsize head_len, ScanJudge &judge, unsigned pieces);

#endif
