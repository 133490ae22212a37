/* The JSON rendering of a view: one object, written as the events come by
 * RapidJSON's streaming writer into one buffer. Strings hold the values
 * themselves, escaped by JSON's rules only; a string off the wire whose
 * octets are not UTF-8 holds them with each stray octet as U+FFFD, and a
 * member "<key>_octets" beside it gives them exactly, in hex (or, where the
 * octets are given in hex already, the string is null). */
#ifndef IOR_VIEW_JSON_SINK_H
#define IOR_VIEW_JSON_SINK_H

#include <memory>
#include <string>

#include "view/sink.h"

namespace ior::view {

class JsonSink : public Sink {
 public:
  explicit JsonSink(std::string *out);
  ~JsonSink() override;

  void begin_object(std::string_view key) override;
  void end_object() override;
  void begin_array(std::string_view key, std::string_view element, gsize count) override;
  void end_array() override;
  void begin_element() override;
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override;
  void text(std::string_view key, std::string_view value) override;
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style) override;
  void number(std::string_view key, gint64 v) override;
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void boolean(std::string_view key, bool v) override;

  // Opens and closes the outermost object. The string holds the JSON
  // once end() is called (or the sink is gone), not before. One sink
  // writes one object after another, each at the end of the string as it
  // is at begin().
  void begin();
  void end();

 private:
  void key(std::string_view k);
  struct Writer;
  std::unique_ptr<Writer> w_;
};

}  // namespace ior::view

#endif
