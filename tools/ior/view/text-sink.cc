#include "view/text-sink.h"

#include <charconv>
#include <cstring>

#include "common/number-text.h"
#include "common/text-escape.h"

namespace ior::view {

namespace {

// Most of what a line holds is a few octets long (a key, an index, a
// number): copied by fixed-size moves that overlap, not by a call.
[[gnu::always_inline]] inline char *put(char *p, std::string_view s) {
  const char *from = s.data();
  gsize n = s.size();
  if (n > 16) {
    memcpy(p, from, n);
  } else if (n >= 8) {
    guint64 a, b;
    memcpy(&a, from, 8);
    memcpy(&b, from + n - 8, 8);
    memcpy(p, &a, 8);
    memcpy(p + n - 8, &b, 8);
  } else if (n >= 4) {
    guint32 a, b;
    memcpy(&a, from, 4);
    memcpy(&b, from + n - 4, 4);
    memcpy(p, &a, 4);
    memcpy(p + n - 4, &b, 4);
  } else if (n) {
    p[0] = from[0];
    p[n / 2] = from[n / 2];
    p[n - 1] = from[n - 1];
  }
  return p + n;
}

constexpr std::string_view kSpaces = "                                ";

// The indentation, where room for kSpaces.size() octets is made.
[[gnu::always_inline]] inline void indent_to(char *p, gsize indent) {
  if (indent <= kSpaces.size())
    memcpy(p, kSpaces.data(), kSpaces.size());
  else
    memset(p, ' ', indent);
}

}  // namespace

// The line's head and `tail` octets more are made room for in one step;
// the caller writes the tail at the pointer returned. Put into each
// caller: it is most of what a line costs, and a call would be much of it.
[[gnu::always_inline]] inline char *TextSink::head(std::string_view key, gsize tail) {
  gsize indent = gsize(depth_) * 2;
  // The room made holds kSpaces.size() octets more than the line, so that
  // the indentation goes in as one fixed-size move, the line written over
  // the spaces it does not need.
  if (!key.empty() || arrays_.empty()) {
    gsize line = indent + key.size() + 1 + tail;
    char *p = out_->room(line + kSpaces.size());
    out_->wrote(p + line);
    indent_to(p, indent);
    p = put(p + indent, key);
    *p++ = ':';
    return p;
  }
  // An element: its name and index.
  Array &a = arrays_.back();
  char index[24];
  index[0] = ' ';
  gsize index_len = gsize(std::to_chars(index + 1, index + sizeof index, a.next++).ptr - index);
  gsize line = indent + a.element.size() + index_len + 1 + tail;
  char *p = out_->room(line + kSpaces.size());
  out_->wrote(p + line);
  indent_to(p, indent);
  p = put(p + indent, a.element);
  p = put(p, {index, index_len});
  *p++ = ':';
  return p;
}

void TextSink::begin_object(std::string_view key) {
  *head(key, 1) = '\n';
  depth_++;
}

void TextSink::begin_array(std::string_view key, std::string_view element, gsize count) {
  if (count == 0) put(head(key, 6), " none\n");
  arrays_.push_back({element, 0});
}

void TextSink::begin_element() {
  *head("", 1) = '\n';
  depth_++;
}

void TextSink::begin_tagged_element(guint32 tag, const char *tag_name) {
  char number[16];
  gsize digits = gsize(std::to_chars(number, number + sizeof number, tag).ptr - number);
  if (tag_name) {
    std::string_view name(tag_name);
    char *p = put(head("", 5 + digits + 1 + name.size() + 1), " tag ");
    p = put(p, {number, digits});
    *p++ = ' ';
    p = put(p, name);
    *p = '\n';
  } else {
    constexpr std::string_view kUnknown = ") unknown\n";
    char *p = put(head("", 5 + digits + 2 + 10 + kUnknown.size()), " tag ");
    p = put(p, {number, digits});
    p = put(p, " (");
    p = put(p, Hex32(tag).view());
    put(p, kUnknown);
  }
  depth_++;
}

void TextSink::text(std::string_view key, std::string_view value) {
  char *p = head(key, value.size() + 2);
  *p++ = ' ';
  p = put(p, value);
  *p = '\n';
}

void TextSink::wire(std::string_view key, const guint8 *data, gsize len, Style style) {
  bool quoted = style != Style::kPlain;
  // Most text off the wire is printable ASCII, shown as it is: copied as
  // it is checked, eight octets at a time, into room for all of it.
  char *p = head(key, len + (quoted ? 4 : 2));
  p = put(p, quoted ? " \"" : " ");
  gsize plain = 0;
  for (; plain + 8 <= len; plain += 8) {
    guint64 x;
    memcpy(&x, data + plain, 8);
    if (!text_plain_word(x)) break;
    memcpy(p + plain, &x, 8);
  }
  // The last octets as a word too, over the end of the words before.
  if (plain < len && plain + 8 > len && len >= 8) {
    guint64 x;
    memcpy(&x, data + len - 8, 8);
    if (text_plain_word(x)) {
      memcpy(p + len - 8, &x, 8);
      plain = len;
    }
  }
  for (; plain < len && text_plain_octet(data[plain]); plain++) p[plain] = char(data[plain]);
  p += plain;
  if (plain == len) {
    if (quoted) *p++ = '"';
    *p = '\n';
    return;
  }
  // The rest escaped (the plain part is what the escape keeps as it is),
  // into a string kept for it, then behind the plain part.
  out_->wrote(p);
  escaped_.clear();
  text_escape_append(escaped_, data + plain, len - plain);
  p = put(out_->room(escaped_.size() + 2), escaped_);
  if (quoted) *p++ = '"';
  *p++ = '\n';
  out_->wrote(p);
}

void TextSink::number(std::string_view key, gint64 v) {
  char digits[24];
  gsize n = gsize(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
  char *p = head(key, n + 2);
  *p++ = ' ';
  p = put(p, {digits, n});
  *p = '\n';
}

void TextSink::named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
                     std::string_view unnamed) {
  // "key: value (name, name)\n", measured first and written into room
  // made for all of it.
  gsize len = 1 + value.size() + 2, any = 0;
  for (const Name &n : names)
    if (n.second) len += (any++ ? 2 : 0) + strlen(n.second);
  if (!any) len += unnamed.size();
  len += 2;
  char *p = head(key, len);
  *p++ = ' ';
  p = put(p, value);
  p = put(p, " (");
  bool first = true;
  for (const Name &n : names) {
    if (!n.second) continue;
    if (!first) p = put(p, ", ");
    p = put(p, n.second);
    first = false;
  }
  if (first) p = put(p, unnamed);
  put(p, ")\n");
}

}  // namespace ior::view
