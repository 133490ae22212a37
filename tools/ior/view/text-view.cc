// The text rendering of a view tree.
#include <cinttypes>

#include "common/number-text.h"
#include "view/view-node.h"

namespace {

void indent(GString *out, int depth) {
  for (int i = 0; i < depth; i++) g_string_append(out, "  ");
}

// Writes the value alone, with no key or newline. A wire string comes already escaped from
// TreeSink::wire, so only its quotes are added here.
void scalar(GString *out, const ViewNode &n) {
  if (n.kind == ViewNode::kString) {
    if (n.wire)
      g_string_append_printf(out, "\"%s\"", n.str.c_str());
    else
      g_string_append(out, n.str.c_str());
  } else if (n.kind == ViewNode::kBool) {
    g_string_append(out, n.num ? "yes" : "no");
  } else {
    g_string_append_printf(out, "%" G_GINT64_FORMAT, n.num);
  }
}

bool is_scalar(const ViewNode &n) { return n.kind != ViewNode::kObject && n.kind != ViewNode::kArray; }

// A tagged element ("profile 0: tag 0 TAG_INTERNET_IOP") shows its tag and
// tag name in its heading, not below it.
bool tagged(const ViewNode &e, const ViewNode **tag, const ViewNode **name) {
  // On this return *tag and *name are left unset, so callers read them only after a true result.
  if (e.kind != ViewNode::kObject) return false;
  *tag = view_member(e, "tag");
  *name = view_member(e, "tag_name");
  return *tag && *name;
}

}  // namespace

// Gives the first member with the key, or nullptr. The pointer is into object.items, which
// view_text_shows_item relies on to compare by address.
const ViewNode *view_member(const ViewNode &object, std::string_view key) {
  for (const ViewNode &m : object.items)
    if (m.key == key) return &m;
  return nullptr;
}

// The short form for reporting a difference: an array gives its size, with its element name for
// one item and its key otherwise, as in "1 profile" or "2 profiles"; an untagged object shows no
// content.
std::string view_text_value(const ViewNode &n) {
  GString *out = g_string_new(nullptr);
  const ViewNode *tag, *tag_name;
  if (is_scalar(n)) {
    scalar(out, n);
  } else if (n.kind == ViewNode::kArray) {
    if (n.items.empty())
      g_string_append(out, "none");
    else
      g_string_append_printf(out, "%" G_GSIZE_FORMAT " %s", n.items.size(),
                             n.items.size() == 1 ? n.element.c_str() : n.key.c_str());
  } else if (tagged(n, &tag, &tag_name)) {
    g_string_append_printf(out, "tag %" G_GINT64_FORMAT " %s", tag->num, tag_name->str.c_str());
  } else {
    g_string_append(out, "{...}");
  }
  std::string s(out->str, out->len);
  g_string_free(out, TRUE);
  return s;
}

// Writes the node's own line and nothing below it, so that a diff can compare two headings before
// their items.
void view_text_head(GString *out, const ViewNode &n, const std::string *array_key, gsize i, int depth) {
  if (!array_key) {
    if (n.kind == ViewNode::kArray && !n.items.empty()) return;  // its elements stand in its place
    indent(out, depth);
    g_string_append(out, n.key.c_str());
    if (is_scalar(n)) {
      g_string_append(out, ": ");
      scalar(out, n);
    } else {
      g_string_append(out, n.kind == ViewNode::kObject ? ":" : ": none");
    }
    g_string_append_c(out, '\n');
    return;
  }
  // An element: tagged items get a heading of their own, other objects an
  // index.
  indent(out, depth);
  const std::string &label = *array_key;
  const ViewNode *tag, *tag_name;
  if (is_scalar(n)) {
    g_string_append_printf(out, "%s %" G_GSIZE_FORMAT ": ", label.c_str(), i);
    scalar(out, n);
    g_string_append_c(out, '\n');
  } else if (tagged(n, &tag, &tag_name)) {
    g_string_append_printf(out, "%s %" G_GSIZE_FORMAT ": tag %" G_GINT64_FORMAT " %s\n", label.c_str(), i, tag->num,
                           tag_name->str.c_str());
  } else {
    g_string_append_printf(out, "%s %" G_GSIZE_FORMAT ":\n", label.c_str(), i);
  }
}

// An array that is itself an element has a heading, so its items go below it as members, one level
// deeper.
bool view_text_items_are_elements(const ViewNode &n, bool element) { return !element && n.kind == ViewNode::kArray; }

// Compares addresses, so item must be the one held in n.items, not a copy. A tagged object that is
// a member keeps both lines, as its heading lacks them.
bool view_text_shows_item(const ViewNode &n, bool element, const ViewNode &item) {
  const ViewNode *tag, *tag_name;
  return !(element && tagged(n, &tag, &tag_name) && (&item == tag || &item == tag_name));
}

void view_text_node(GString *out, const ViewNode &n, const std::string *array_key, gsize i, int depth) {
  view_text_head(out, n, array_key, i, depth);
  if (view_text_items_are_elements(n, array_key != nullptr)) {
    // Elements stay at the array's own depth, since a non-empty member array writes no line:
    // "profile 0" at depth 0 has its members at depth 1, indented two spaces.
    for (gsize k = 0; k < n.items.size(); k++) view_text_node(out, n.items[k], &n.element, k, depth);
    return;
  }
  for (const ViewNode &m : n.items)
    if (view_text_shows_item(n, array_key != nullptr, m)) view_text_node(out, m, nullptr, 0, depth + 1);
}

std::string hex32(guint32 v) { return std::string(ior::Hex32(v).view()); }

// The root has no line of its own; its members start unindented.
void view_render_text(GString *out, const ViewNode &root) {
  for (const ViewNode &m : root.items) view_text_node(out, m, nullptr, 0, 0);
}
