/* What `ior names` shows of each binding: a row of the table, each cell
 * bounded so that one huge name or reference cannot swell every row, or
 * a JSON line holding the values themselves and the reference. Only what
 * is shown is kept of a binding; the reference it resolved to is read
 * once, here, and let go. */
#ifndef IOR_VIEW_NAMES_VIEW_H
#define IOR_VIEW_NAMES_VIEW_H

#include <string>
#include <vector>

#include "common/naming-binding.h"
#include "common/out-buffer.h"

// The widest a cell of the table is, in characters; a longer one is cut
// and ends in "...". The last column (detail) may be longer.
constexpr gsize kNamesCellWidth = 60;
constexpr gsize kNamesDetailWidth = 240;

struct NamesRow {
  std::string key;  // the full name as displayed, cut only far beyond the cell: the table's order
  std::vector<std::string> cells;
  bool answers = false, findings = false;
};

NamesRow names_row(const SweepBinding &b);

// The header, then the rows (sorted here by name), each column as wide as
// its widest cell.
void names_table(std::vector<NamesRow> &rows, ior::OutBuffer *out);

// One binding as a JSON line. *findings is set when check has any.
void names_json_line(const SweepBinding &b, ior::OutBuffer *out, bool *findings);

// `text` cut to at most `width` characters (a character is a UTF-8
// sequence of the escaped text), marked by "..." when cut.
std::string names_cell(std::string text, gsize width);

#endif
