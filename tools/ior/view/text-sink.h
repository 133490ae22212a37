/* The text rendering of a view: one "key: value" line per member, nested
 * members indented two spaces a level, array elements headed by their name
 * and index ("profile 0: tag 0 TAG_INTERNET_IOP"), an empty array as
 * "key: none". Written into one buffer as the events come. The buffer
 * runs ahead of the text by the room made for the lines to come; it is
 * cut back to the text when an object or array at the top level ends
 * (as a whole view does) and when the sink goes. */
#ifndef IOR_VIEW_TEXT_SINK_H
#define IOR_VIEW_TEXT_SINK_H

#include <string>
#include <vector>

#include "view/sink.h"

namespace ior::view {

class TextSink : public Sink {
 public:
  explicit TextSink(std::string *out) : out_(out), used_(out->size()) {}
  ~TextSink() override { settle(); }
  // Another view, behind whatever the string holds now (its owner may
  // have cut it or added to it since the last view ended): one sink for
  // view after view keeps its room.
  void restart() {
    used_ = out_->size();
    depth_ = 0;
    arrays_.clear();
  }
  TextSink(const TextSink &) = delete;
  TextSink &operator=(const TextSink &) = delete;

  void begin_object(std::string_view key) override;
  void end_object() override {
    depth_--;
    at_top();
  }
  void begin_array(std::string_view key, std::string_view element, gsize count) override;
  void end_array() override {
    arrays_.pop_back();
    at_top();
  }
  void begin_element() override;
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override {
    depth_--;
    at_top();
  }
  void text(std::string_view key, std::string_view value) override;
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style) override;
  void number(std::string_view key, gint64 v) override;
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void boolean(std::string_view key, bool v) override { text(key, v ? "yes" : "no"); }

 private:
  // Starts a line: the indentation and the member's key, or (key "") the
  // next element's name and index, then ':'; room for `tail` octets more
  // follows, where the pointer returned points.
  char *head(std::string_view key, gsize tail);
  // Makes room for n octets more behind the text.
  void grow(gsize n);
  // The buffer cut back to the text, for the caller.
  void settle() {
    if (out_->size() != used_) out_->resize(used_);
  }
  void at_top() {
    if (depth_ == 0 && arrays_.empty()) settle();
  }

  struct Array {
    std::string_view element;
    gsize next = 0;
  };
  std::string *out_;
  gsize used_;  // octets of *out_ that hold text
  int depth_ = 0;
  std::vector<Array> arrays_;
  std::string escaped_;  // the escaped part of a value, kept for its room
};

}  // namespace ior::view

#endif
