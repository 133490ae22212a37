/* `ior explain`'s view of a walked reference: one line per item, in the
 * order of the octets: offset, the octets in hex (eight a line, further
 * lines for longer items), the field path indented by the encapsulations
 * it lies in, and what the item means. */
#ifndef IOR_VIEW_EXPLAIN_TEXT_H
#define IOR_VIEW_EXPLAIN_TEXT_H

#include <string>
#include <utility>
#include <vector>

#include <glib.h>

#include "wire/tree.h"

namespace ior::view {

void explain_render(std::string *out, const wire::Tree &t);

// The nodes that have a line, in the order of their octets: on a
// reference that reads, they cover every octet once.
std::vector<guint32> explain_lines(const wire::Tree &t);
// A line's octets (offset, length) and what they mean.
std::pair<gsize, gsize> explain_span(const wire::Tree &t, guint32 node);
std::string explain_meaning(const wire::Tree &t, guint32 node);
void explain_meaning_append(std::string *out, const wire::Tree &t, guint32 node);

}  // namespace ior::view

#endif
