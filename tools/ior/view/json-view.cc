// The JSON rendering of a view tree, through json-glib.
#include <json-glib/json-glib.h>

#include "view/view-node.h"

namespace {

void build(JsonBuilder *b, const ViewNode &n) {
  switch (n.kind) {
    case ViewNode::kString:
      json_builder_add_string_value(b, n.str.c_str());
      break;
    case ViewNode::kInt:
      json_builder_add_int_value(b, n.num);
      break;
    case ViewNode::kBool:
      json_builder_add_boolean_value(b, n.num != 0);
      break;
    case ViewNode::kObject:
      json_builder_begin_object(b);
      for (const ViewNode &m : n.items) {
        json_builder_set_member_name(b, m.key.c_str());
        build(b, m);
      }
      json_builder_end_object(b);
      break;
    case ViewNode::kArray:
      json_builder_begin_array(b);
      for (const ViewNode &m : n.items) build(b, m);
      json_builder_end_array(b);
      break;
  }
}

}  // namespace

void view_render_json(GString *out, const ViewNode &root) {
  JsonBuilder *b = json_builder_new();
  build(b, root);
  JsonNode *node = json_builder_get_root(b);
  JsonGenerator *gen = json_generator_new();
  json_generator_set_root(gen, node);
  gchar *text = json_generator_to_data(gen, nullptr);
  g_string_append(out, text);
  g_free(text);
  g_object_unref(gen);
  json_node_unref(node);
  g_object_unref(b);
}
