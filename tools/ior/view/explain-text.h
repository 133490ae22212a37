/* `ior explain`'s view of a walked reference: one line per item, in the
 * order of the octets: offset, the octets in hex (eight a line, further
 * lines for longer items), the field path indented by the encapsulations
 * it lies in, and what the item means. */
#ifndef IOR_VIEW_EXPLAIN_TEXT_H
#define IOR_VIEW_EXPLAIN_TEXT_H

#include <glib.h>

#include "wire/tree.h"

namespace ior::view {

void explain_render(GString *out, const wire::Tree &t);

}  // namespace ior::view

#endif
