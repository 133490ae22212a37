/* A view built as a tree (view/view-node.h), for the outputs that compare
 * two views member by member: `ior compare` and `ior rewrite --dry-run`.
 * Strings off the wire are held as the text view shows them. */
#ifndef IOR_VIEW_TREE_SINK_H
#define IOR_VIEW_TREE_SINK_H

#include <vector>

#include "view/sink.h"
#include "view/view-node.h"

namespace ior::view {

class TreeSink final : public Sink {
 public:
  explicit TreeSink(ViewNode *root) : stack_{root} {}

  void begin_object(std::string_view key) override { open(key, ViewNode::kObject); }
  void end_object() override { stack_.pop_back(); }
  void begin_array(std::string_view key, std::string_view element, gsize) override {
    stack_.push_back(&stack_.back()->add_array(std::string(key), std::string(element)));
  }
  void end_array() override { stack_.pop_back(); }
  void begin_element() override { open("", ViewNode::kObject); }
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override { stack_.pop_back(); }
  void text(std::string_view key, std::string_view value) override;
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style = Style::kQuoted) override;
  void number(std::string_view key, gint64 v) override { stack_.back()->add_int(std::string(key), v); }
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void named_number(std::string_view key, gint64 value, std::string_view name_key, const char *name,
                    std::string_view unnamed) override;
  void bits(std::string_view key, gint64 value, const char *const *names, gsize count) override;
  void boolean(std::string_view key, bool v) override { stack_.back()->add_bool(std::string(key), v); }

 private:
  void open(std::string_view key, ViewNode::Kind kind);
  std::vector<ViewNode *> stack_;
};

}  // namespace ior::view

#endif
