/*
 * Builds a ViewNode tree from the event stream, on a stack whose top is the node being filled. A
 * begin event adds a child there and pushes it; its end event pops it, so the two must balance.
 * Values join the top in the order they come.
 */
#include "view/tree-sink.h"

#include "common/text-escape.h"

namespace ior::view {

// The pushed pointer stays good because the parent takes no new item until this node is popped.
void TreeSink::open(std::string_view key, ViewNode::Kind kind) {
  ViewNode n;
  n.kind = kind;
  n.key = std::string(key);
  stack_.push_back(&stack_.back()->add(std::move(n)));
}

void TreeSink::begin_tagged_element(guint32 tag, const char *tag_name) {
  open("", ViewNode::kObject);
  stack_.back()->add_int("tag", tag);
  stack_.back()->add_string("tag_name", tag_name ? tag_name : "unknown");
}

void TreeSink::text(std::string_view key, std::string_view value) {
  stack_.back()->add_string(std::string(key), std::string(value));
}

void TreeSink::wire(std::string_view key, const guint8 *data, gsize len, Style style) {
  std::string shown;
  if (style == Style::kKey)
    octets_escape_append(shown, data, len, true);
  else
    text_escape_append(shown, data, len, style != Style::kPlain);
  // The outer quotes are not stored: the wire flag makes the text view add them.
  stack_.back()->add_string(std::string(key), std::move(shown), style != Style::kPlain);
}

void TreeSink::named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
                     std::string_view) {
  text(key, value);
  // A missing name stays as an empty member, so two views still pair it by key.
  for (const Name &n : names) text(n.first, n.second ? n.second : "");
}

void TreeSink::named_number(std::string_view key, gint64 value, std::string_view name_key, const char *name,
                            std::string_view) {
  number(key, value);
  text(name_key, name ? name : "");
}

void TreeSink::bits(std::string_view key, gint64 value, const char *const *names, gsize count) {
  // As the text view shows it, the number and the names in one value.
  std::string shown;
  bits_text(shown, value, names, count);
  text(key, shown);
}

}  // namespace ior::view
