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

#include <functional>
#include <string>

#include <glib.h>

#include "view/view-node.h"

// "--- BEFORE_LABEL" and "+++ AFTER_LABEL", then the text view's lines that
// differ ("- " the one before, "+ " the one after) with two lines of context
// ("  ") around them and "..." where lines are left out.
void view_diff_render(GString *out, const std::string &before_label, const ViewNode &before,
                      const std::string &after_label, const ViewNode &after);

// The first place where two trees differ, in the text view's order:
// objects member by member (by key), arrays element by element in order
// (a different count is the array's own difference, before its elements),
// tagged elements first by their tag. Its field path ("profiles[0].host",
// as the readers' errors and `ior check` name fields) and each side's
// value (view_text_value; "(none)" where a side has no such member).
struct ViewDifference {
  std::string path, before, after;
};
// Whether to leave a member of an object out of the comparison.
using ViewSkip = std::function<bool(const ViewNode &object, const ViewNode &member)>;
// FALSE when nothing differs that skip lets through. path names a and b.
bool view_first_difference(const ViewNode &a, const ViewNode &b, const std::string &path, const ViewSkip &skip,
                           ViewDifference *out);

#endif
