/* The fixed parts of the `ior explain --html` page: its head with the
 * style sheet, and its tail with the script that renders the sections.
 * The page's content policy allows that one script (by its hash) and
 * nothing else: no other script, no request of any kind. */
#ifndef IOR_VIEW_EXPLAIN_HTML_PAGE_H
#define IOR_VIEW_EXPLAIN_HTML_PAGE_H

namespace ior::view {

const char *explain_html_head();
const char *explain_html_tail();

}  // namespace ior::view

#endif
