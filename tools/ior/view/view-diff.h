/* Two view trees (view/view-node.h) compared node by node and shown as a
 * diff of their text views: objects member by member, arrays element by
 * element (elements matched by their tag, so that an element left out on
 * one side shows as removed and the rest still pair up), scalars by value.
 * Time and memory are linear in the size of the two trees: a line diff
 * (a longest common subsequence) holds a table of the lines of one side by
 * the lines of the other, which for a reference of a thousand profiles is
 * a gigabyte. */
#ifndef IOR_VIEW_DIFF_H
#define IOR_VIEW_DIFF_H

#include <string>

#include <glib.h>

#include "view/view-node.h"

// "--- BEFORE_LABEL" and "+++ AFTER_LABEL", then the text view's lines that
// differ ("- " the one before, "+ " the one after) with two lines of context
// ("  ") around them and "..." where lines are left out.
void view_diff_render(GString *out, const std::string &before_label, const ViewNode &before,
                      const std::string &after_label, const ViewNode &after);

#endif
