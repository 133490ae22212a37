/* What is shown of a reference, as a small tree: the text and the JSON
 * output are both rendered from it, so that they come from one decoding
 * pass and cannot tell different stories. */
#ifndef IOR_VIEW_NODE_H
#define IOR_VIEW_NODE_H

#include <string>
#include <string_view>
#include <vector>

#include <glib.h>

struct ViewNode {
  enum Kind { kString, kInt, kBool, kObject, kArray };
  Kind kind = kObject;
  std::string key;    // the member's name inside an object
  std::string element;  // kArray: what one element is called ("policy" for "policies")
  std::string str;    // kString: already escaped when it came off the wire
  gint64 num = 0;     // kInt, kBool
  bool wire = false;  // kString: text off the wire, quoted in text output
  std::vector<ViewNode> items;

  ViewNode &add(ViewNode node) {
    items.push_back(std::move(node));
    return items.back();
  }
  ViewNode &add_string(const std::string &k, const std::string &v, bool from_wire = false) {
    ViewNode n;
    n.kind = kString;
    n.key = k;
    n.str = v;
    n.wire = from_wire;
    return add(std::move(n));
  }
  ViewNode &add_int(const std::string &k, gint64 v) {
    ViewNode n;
    n.kind = kInt;
    n.key = k;
    n.num = v;
    return add(std::move(n));
  }
  ViewNode &add_bool(const std::string &k, bool v) {
    ViewNode n;
    n.kind = kBool;
    n.key = k;
    n.num = v;
    return add(std::move(n));
  }
  ViewNode &add_object(const std::string &k) {
    ViewNode n;
    n.kind = kObject;
    n.key = k;
    return add(std::move(n));
  }
  // An array whose element is named for it, less its last 's'.
  ViewNode &add_array(const std::string &k, std::string element = {}) {
    ViewNode n;
    n.kind = kArray;
    n.key = k;
    if (element.empty()) element = k.size() > 1 && k.back() == 's' ? k.substr(0, k.size() - 1) : k;
    n.element = std::move(element);
    return add(std::move(n));
  }
};

// "0x" and eight lower-case hex digits.
std::string hex32(guint32 v);

// The tree as text: one "key: value" line per member, nested members
// indented; profiles and components headed by their index, tag and name.
void view_render_text(GString *out, const ViewNode &root);

// The text view one node at a time, for renderings that walk the tree
// themselves (view/view-diff.h). A node is a member of an object
// (array_key nullptr) or element i of an array whose element is called
// *array_key (ViewNode::element). Its head
// is its own line: a member's "key: value", "key:" or "key: none" (an
// array with elements has none: they stand in its place), an element's
// "label i: value" or heading ("profile 0: tag 0 TAG_INTERNET_IOP").
void view_text_head(GString *out, const ViewNode &n, const std::string *array_key, gsize i, int depth);
// Below the head, its items are elements at its own depth (an array
// member), else members one level in, without the tag and tag name that a
// tagged element's heading shows.
bool view_text_items_are_elements(const ViewNode &n, bool element);
bool view_text_shows_item(const ViewNode &n, bool element, const ViewNode &item);
// The head and everything below it.
void view_text_node(GString *out, const ViewNode &n, const std::string *array_key, gsize i, int depth);

// A node's value in a few words, as the text view shows it: a scalar as on
// its line, an array by its count ("2 profiles", "1 component", "none"), a
// tagged element by its heading ("tag 0 TAG_INTERNET_IOP"), another object
// as "{...}".
std::string view_text_value(const ViewNode &n);

// The first member of an object with that key, or NULL.
const ViewNode *view_member(const ViewNode &object, std::string_view key);


#endif
