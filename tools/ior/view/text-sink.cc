#include "view/text-sink.h"

#include "common/text-escape.h"

namespace ior::view {

void TextSink::head(std::string_view key) {
  for (int i = 0; i < depth_; i++) g_string_append_len(out_, "  ", 2);
  if (key.empty() && !arrays_.empty()) {
    Array &a = arrays_.back();
    g_string_append_len(out_, a.element.data(), gssize(a.element.size()));
    g_string_append_printf(out_, " %" G_GSIZE_FORMAT, a.next++);
  } else {
    g_string_append_len(out_, key.data(), gssize(key.size()));
  }
  g_string_append_c(out_, ':');
}

void TextSink::begin_object(std::string_view key) {
  head(key);
  g_string_append_c(out_, '\n');
  depth_++;
}

void TextSink::begin_array(std::string_view key, std::string_view element, gsize count) {
  if (count == 0) {
    head(key);
    g_string_append_len(out_, " none\n", 6);
  }
  arrays_.push_back({element, 0});
}

void TextSink::begin_element() {
  head("");
  g_string_append_c(out_, '\n');
  depth_++;
}

void TextSink::begin_tagged_element(guint32 tag, std::string_view tag_name) {
  head("");
  g_string_append_printf(out_, " tag %u ", tag);
  g_string_append_len(out_, tag_name.data(), gssize(tag_name.size()));
  g_string_append_c(out_, '\n');
  depth_++;
}

void TextSink::text(std::string_view key, std::string_view value) {
  head(key);
  g_string_append_c(out_, ' ');
  g_string_append_len(out_, value.data(), gssize(value.size()));
  g_string_append_c(out_, '\n');
}

void TextSink::wire(std::string_view key, const guint8 *data, gsize len, Style style) {
  head(key);
  bool quoted = style != Style::kPlain;
  g_string_append_len(out_, " \"", quoted ? 2 : 1);
  std::string s = text_escape(data, len);
  g_string_append_len(out_, s.data(), gssize(s.size()));
  if (quoted) g_string_append_c(out_, '"');
  g_string_append_c(out_, '\n');
}

void TextSink::number(std::string_view key, gint64 v) {
  head(key);
  g_string_append_printf(out_, " %" G_GINT64_FORMAT "\n", v);
}

void TextSink::named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
                     std::string_view unnamed) {
  head(key);
  g_string_append_c(out_, ' ');
  g_string_append_len(out_, value.data(), gssize(value.size()));
  g_string_append_len(out_, " (", 2);
  bool any = false;
  for (const Name &n : names) {
    if (!n.second) continue;
    if (any) g_string_append_len(out_, ", ", 2);
    g_string_append(out_, n.second);
    any = true;
  }
  if (!any) g_string_append_len(out_, unnamed.data(), gssize(unnamed.size()));
  g_string_append_len(out_, ")\n", 2);
}

}  // namespace ior::view
