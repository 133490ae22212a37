/*
 * Turns nodes of a walked tree into text: a dotted path rebuilt from parent links, a value's
 * octets, and the stop message.
 */
#include "wire/tree.h"

#include <charconv>

namespace ior::wire {

void Tree::append_path(std::string *out, guint32 node) const {
  const Node &n = nodes[node];
  // Ancestors are written first, so segments come out root to leaf.
  if (n.parent != kNoNode) append_path(out, n.parent);
  const char *segment = field_info(n.field).segment;
  if (*segment) {
    if (!out->empty()) out->push_back('.');
    out->append(segment);
  }
  if (n.index != kNoIndex) {
    // A guint32 has at most ten digits, so with both brackets 12 of the 16 chars are used; index 3
    // gives "[3]".
    char index[16] = {'['};
    char *end = std::to_chars(index + 1, index + sizeof index - 1, n.index).ptr;
    *end++ = ']';
    out->append(index, gsize(end - index));
  }
}

std::string Tree::path(guint32 node) const {
  std::string s;
  // Room for a path a few levels deep at once, not a step per segment.
  s.reserve(96);
  if (node != kNoNode) append_path(&s, node);
  return s;
}

std::string Tree::text(guint32 node) const {
  const Node &n = nodes[node];
  gsize len = n.value_length;
  // The length test keeps an empty string from reading the octet before its value.
  if (field_info(n.field).kind == Kind::kString && len > 0 && octets[n.value_offset + len - 1] == '\0') len--;
  return std::string(reinterpret_cast<const char *>(octets + n.value_offset), len);
}

std::string Tree::stop_message() const {
  return path(stop.node) + ": " + stop.detail + " at octet " + std::to_string(stop.offset);
}

}  // namespace ior::wire
