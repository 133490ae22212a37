/* `check`'s findings as a view: an array of them in the object being
 * written, for every output that shows them with a reference. */
#ifndef IOR_VIEW_FINDINGS_VIEW_H
#define IOR_VIEW_FINDINGS_VIEW_H

#include <vector>

#include "ref/check.h"
#include "view/sink.h"

namespace ior::view {

// Member "findings": each finding's grade, path and message.
void emit_findings(const std::vector<Finding> &findings, Sink &out);

}  // namespace ior::view

#endif
