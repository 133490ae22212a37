/* `ior explain --html`: one self-contained page for any number of
 * references. Each reference is one JSON blob of its walk (nodes, the
 * octets each line covers, the stop, check's findings) that a small inline
 * script renders as a hex grid beside a field tree; the page loads nothing
 * from anywhere. Every text from the wire reaches the page as JSON data
 * and is shown as text, never parsed as markup. */
#ifndef IOR_VIEW_EXPLAIN_HTML_H
#define IOR_VIEW_EXPLAIN_HTML_H

#include <string>
#include <vector>

#include <glib.h>

#include "ref/check.h"
#include "wire/tree.h"

namespace ior::view {

// The page up to its first section: styles, the index placeholder.
void explain_html_begin(std::string *out);
// One reference's section (label as the input names it: "refs.txt:3").
void explain_html_reference(std::string *out, const std::string &label, const wire::Tree &t,
                            const std::vector<Finding> &findings);
// An input that gave no octets at all (an unreadable file, bad hex).
void explain_html_input_error(std::string *out, const std::string &label, const std::string &message);
// The script that renders the sections, and the end of the page.
void explain_html_end(std::string *out);

// The text as a JSON string literal that is safe inside a <script> block:
// '<', '>' and '&' are written as \u escapes, so that no "</script>" or
// "<!--" can ever appear in the page's data.
void json_script_string(std::string *out, const std::string &s);

}  // namespace ior::view

#endif
