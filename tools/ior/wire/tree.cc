#include "wire/tree.h"

namespace ior::wire {

void Tree::append_path(std::string *out, guint32 node) const {
  const Node &n = nodes[node];
  if (n.parent != kNoNode) append_path(out, n.parent);
  const char *segment = field_info(n.field).segment;
  if (*segment) {
    if (!out->empty()) out->push_back('.');
    out->append(segment);
  }
  if (n.index != kNoIndex) {
    out->push_back('[');
    out->append(std::to_string(n.index));
    out->push_back(']');
  }
}

std::string Tree::path(guint32 node) const {
  std::string s;
  if (node != kNoNode) append_path(&s, node);
  return s;
}

std::string Tree::text(guint32 node) const {
  const Node &n = nodes[node];
  gsize len = n.value_length;
  if (field_info(n.field).kind == Kind::kString && len > 0 && octets[n.value_offset + len - 1] == '\0') len--;
  return std::string(reinterpret_cast<const char *>(octets + n.value_offset), len);
}

std::string Tree::stop_message() const {
  return path(stop.node) + ": " + stop.detail + " at octet " + std::to_string(stop.offset);
}

}  // namespace ior::wire
