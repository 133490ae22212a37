#include "view/text-sink.h"

#include <charconv>

#include "common/text-escape.h"

namespace ior::view {

namespace {

template <class Int>
void number_to(std::string *out, Int v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, gsize(r.ptr - buf));
}

}  // namespace

void TextSink::head(std::string_view key) {
  out_->append(gsize(depth_) * 2, ' ');
  if (key.empty() && !arrays_.empty()) {
    Array &a = arrays_.back();
    out_->append(a.element);
    out_->push_back(' ');
    number_to(out_, a.next++);
  } else {
    out_->append(key);
  }
  out_->push_back(':');
}

void TextSink::begin_object(std::string_view key) {
  head(key);
  out_->push_back('\n');
  depth_++;
}

void TextSink::begin_array(std::string_view key, std::string_view element, gsize count) {
  if (count == 0) {
    head(key);
    out_->append(" none\n");
  }
  arrays_.push_back({element, 0});
}

void TextSink::begin_element() {
  head("");
  out_->push_back('\n');
  depth_++;
}

void TextSink::begin_tagged_element(guint32 tag, const char *tag_name) {
  head("");
  out_->append(" tag ");
  number_to(out_, tag);
  if (tag_name) {
    out_->push_back(' ');
    out_->append(tag_name);
  } else {
    char hex[24];
    g_snprintf(hex, sizeof hex, " (0x%08x) unknown", tag);
    out_->append(hex);
  }
  out_->push_back('\n');
  depth_++;
}

void TextSink::text(std::string_view key, std::string_view value) {
  head(key);
  out_->push_back(' ');
  out_->append(value);
  out_->push_back('\n');
}

void TextSink::wire(std::string_view key, const guint8 *data, gsize len, Style style) {
  head(key);
  bool quoted = style != Style::kPlain;
  out_->append(quoted ? " \"" : " ");
  text_escape_append(*out_, data, len);
  if (quoted) out_->push_back('"');
  out_->push_back('\n');
}

void TextSink::number(std::string_view key, gint64 v) {
  head(key);
  out_->push_back(' ');
  number_to(out_, v);
  out_->push_back('\n');
}

void TextSink::named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
                     std::string_view unnamed) {
  head(key);
  out_->push_back(' ');
  out_->append(value);
  out_->append(" (");
  bool any = false;
  for (const Name &n : names) {
    if (!n.second) continue;
    if (any) out_->append(", ");
    out_->append(n.second);
    any = true;
  }
  if (!any) out_->append(unnamed);
  out_->append(")\n");
}

}  // namespace ior::view
