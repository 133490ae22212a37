// The text rendering of a view tree.
#include <cinttypes>

#include "view/view-node.h"

namespace {

void indent(GString *out, int depth) {
  for (int i = 0; i < depth; i++) g_string_append(out, "  ");
}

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

const ViewNode *member(const ViewNode &obj, const char *key) {
  for (const ViewNode &m : obj.items)
    if (m.key == key) return &m;
  return nullptr;
}

void render(GString *out, const ViewNode &n, int depth);

// An element of an array: tagged items ("profile 0: tag 0 TAG_INTERNET_IOP")
// get a heading of their own, other objects an index.
void render_element(GString *out, const std::string &array_key, gsize i, const ViewNode &e, int depth) {
  indent(out, depth);
  std::string label = array_key;
  if (label.size() > 1 && label.back() == 's') label.pop_back();
  if (is_scalar(e)) {
    g_string_append_printf(out, "%s %" G_GSIZE_FORMAT ": ", label.c_str(), i);
    scalar(out, e);
    g_string_append_c(out, '\n');
    return;
  }
  const ViewNode *tag = e.kind == ViewNode::kObject ? member(e, "tag") : nullptr;
  const ViewNode *tag_name = e.kind == ViewNode::kObject ? member(e, "tag_name") : nullptr;
  if (tag && tag_name)
    g_string_append_printf(out, "%s %" G_GSIZE_FORMAT ": tag %" G_GINT64_FORMAT " %s\n", label.c_str(), i, tag->num,
                           tag_name->str.c_str());
  else
    g_string_append_printf(out, "%s %" G_GSIZE_FORMAT ":\n", label.c_str(), i);
  for (const ViewNode &m : e.items) {
    if (tag && tag_name && (&m == tag || &m == tag_name)) continue;
    render(out, m, depth + 1);
  }
}

void render(GString *out, const ViewNode &n, int depth) {
  if (is_scalar(n)) {
    indent(out, depth);
    g_string_append_printf(out, "%s: ", n.key.c_str());
    scalar(out, n);
    g_string_append_c(out, '\n');
  } else if (n.kind == ViewNode::kObject) {
    indent(out, depth);
    g_string_append_printf(out, "%s:\n", n.key.c_str());
    for (const ViewNode &m : n.items) render(out, m, depth + 1);
  } else {
    if (n.items.empty()) {
      indent(out, depth);
      g_string_append_printf(out, "%s: none\n", n.key.c_str());
    }
    for (gsize i = 0; i < n.items.size(); i++) render_element(out, n.key, i, n.items[i], depth);
  }
}

}  // namespace

std::string hex32(guint32 v) {
  char buf[16];
  g_snprintf(buf, sizeof buf, "0x%08x", v);
  return buf;
}

void view_render_text(GString *out, const ViewNode &root) {
  for (const ViewNode &m : root.items) render(out, m, 0);
}
