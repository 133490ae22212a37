/*
 * Writes one array element per finding, in the vector's order; an empty vector still opens and
 * closes the array.
 */
#include "view/findings-view.h"

namespace ior::view {

void emit_findings(const std::vector<Finding> &findings, Sink &out) {
  out.begin_array("findings", "finding", findings.size());
  for (const Finding &f : findings) {
    out.begin_element();
    out.text("grade", finding_grade_name(f.grade));
    out.text("path", f.path);
    out.wire("message", f.message);
    out.end_element();
  }
  out.end_array();
}

}  // namespace ior::view
