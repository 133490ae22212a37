/* The text rendering of a view: one "key: value" line per member, nested
 * members indented two spaces a level, array elements headed by their name
 * and index ("profile 0: tag 0 TAG_INTERNET_IOP"), an empty array as
 * "key: none". Written into one buffer as the events come, behind
 * whatever it holds: one sink serves view after view.
 *
 * The line writers are here, not out of line: the view is written for
 * this sink itself (view/ref-view.h), and each of its lines, whose key is
 * known where it is written, then costs a few moves. */
#ifndef IOR_VIEW_TEXT_SINK_H
#define IOR_VIEW_TEXT_SINK_H

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "common/out-buffer.h"
#include "common/text-escape.h"
#include "view/sink.h"

namespace ior::view {

namespace text_line {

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

// Copies the octets that are text_plain_octet, as many as come first,
// from s to p, which has room for all len; returns how many. What it
// copies past them is written over by the caller.
gsize copy_plain(char *p, const guint8 *s, gsize len);

inline constexpr std::string_view kSpaces = "                                ";

// The indentation, where room for kSpaces.size() octets is made.
[[gnu::always_inline]] inline void indent_to(char *p, gsize indent) {
  if (indent <= kSpaces.size())
    memcpy(p, kSpaces.data(), kSpaces.size());
  else
    memset(p, ' ', indent);
}

}  // namespace text_line

class TextSink final : public Sink {
 public:
  explicit TextSink(OutBuffer *out) : out_(out) {}
  TextSink(const TextSink &) = delete;
  TextSink &operator=(const TextSink &) = delete;

  void begin_object(std::string_view key) override {
    *head(key, 1) = '\n';
    depth_++;
  }
  void end_object() override { depth_--; }
  void begin_array(std::string_view key, std::string_view element, gsize count) override {
    if (count == 0) text_line::put(head(key, 6), " none\n");
    arrays_.push_back({element, 0});
  }
  void end_array() override { arrays_.pop_back(); }
  void begin_element() override {
    *head("", 1) = '\n';
    depth_++;
  }
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override { depth_--; }
  void text(std::string_view key, std::string_view value) override {
    char *p = head(key, value.size() + 2);
    *p++ = ' ';
    p = text_line::put(p, value);
    *p = '\n';
  }
  void wire(std::string_view key, const guint8 *data, gsize len, Style style = Style::kQuoted) override {
    bool quoted = style != Style::kPlain;
    // Most text off the wire is printable ASCII, shown as it is: copied as
    // it is checked, into room for all of it.
    char *p = head(key, len + (quoted ? 4 : 2));
    *p++ = ' ';
    if (quoted) *p++ = '"';
    gsize plain = text_line::copy_plain(p, data, len);
    if (plain < len) {
      escape_rest(p + plain, data + plain, len - plain, style);
      return;
    }
    p += len;
    if (quoted) *p++ = '"';
    *p = '\n';
  }
  void wire(std::string_view key, std::string_view s, Style style = Style::kQuoted) {
    wire(key, reinterpret_cast<const guint8 *>(s.data()), s.size(), style);
  }
  void hex(std::string_view key, const guint8 *data, gsize len) override {
    char *p = head(key, 2 * len + 2);
    *p++ = ' ';
    *hex_write(p, data, len) = '\n';
  }
  void number(std::string_view key, gint64 v) override {
    char digits[24];
    gsize n = gsize(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
    char *p = head(key, n + 2);
    *p++ = ' ';
    p = text_line::put(p, {digits, n});
    *p = '\n';
  }
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void named_number(std::string_view key, gint64 value, std::string_view name_key, const char *name,
                    std::string_view unnamed) override;
  void bits(std::string_view key, gint64 value, const char *const *names, gsize count) override;
  void boolean(std::string_view key, bool v) override {
    text(key, v ? std::string_view("yes") : std::string_view("no"));
  }
  void flag(std::string_view key, std::string_view words) override { text(key, words); }

 private:
  // Starts a line: the indentation and the member's key, or (key "") the
  // next element's name and index, then ':'; room for `tail` octets more
  // follows, where the pointer returned points. Put into each caller: it
  // is most of what a line costs, and a call would be much of it.
  [[gnu::always_inline]] char *head(std::string_view key, gsize tail) {
    using text_line::kSpaces;
    gsize indent = gsize(depth_) * 2;
    // The room made holds kSpaces.size() octets more than the line, so
    // that the indentation goes in as one fixed-size move, the line
    // written over the spaces it does not need.
    if (!key.empty() || arrays_.empty()) {
      gsize line = indent + key.size() + 1 + tail;
      char *p = out_->room(line + kSpaces.size());
      out_->wrote(p + line);
      text_line::indent_to(p, indent);
      p = text_line::put(p + indent, key);
      *p++ = ':';
      return p;
    }
    return element_head(tail);
  }
  // The same for an element: its name and index.
  char *element_head(gsize tail);
  // Ends a line of text off the wire whose plain part ends at p: the rest
  // escaped as the style says, the quote, the newline.
  void escape_rest(char *p, const guint8 *rest, gsize len, Style style);

  struct Array {
    std::string_view element;
    gsize next = 0;
  };
  OutBuffer *out_;
  int depth_ = 0;
  std::vector<Array> arrays_;
  std::string escaped_;  // the escaped part of a value, kept for its room
};

}  // namespace ior::view

#endif
