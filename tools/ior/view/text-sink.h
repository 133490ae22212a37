/* The text rendering of a view: one "key: value" line per member, nested
 * members indented two spaces a level, array elements headed by their name
 * and index ("profile 0: tag 0 TAG_INTERNET_IOP"), an empty array as
 * "key: none". Written into one buffer as the events come, behind
 * whatever it holds: one sink serves view after view. */
#ifndef IOR_VIEW_TEXT_SINK_H
#define IOR_VIEW_TEXT_SINK_H

#include <string>
#include <vector>

#include "common/out-buffer.h"
#include "view/sink.h"

namespace ior::view {

class TextSink : public Sink {
 public:
  explicit TextSink(OutBuffer *out) : out_(out) {}
  TextSink(const TextSink &) = delete;
  TextSink &operator=(const TextSink &) = delete;

  void begin_object(std::string_view key) override;
  void end_object() override { depth_--; }
  void begin_array(std::string_view key, std::string_view element, gsize count) override;
  void end_array() override { arrays_.pop_back(); }
  void begin_element() override;
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override { depth_--; }
  void text(std::string_view key, std::string_view value) override;
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style) override;
  void number(std::string_view key, gint64 v) override;
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void boolean(std::string_view key, bool v) override {
    text(key, v ? std::string_view("yes") : std::string_view("no"));
  }

 private:
  // Starts a line: the indentation and the member's key, or (key "") the
  // next element's name and index, then ':'; room for `tail` octets more
  // follows, where the pointer returned points.
  char *head(std::string_view key, gsize tail);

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
