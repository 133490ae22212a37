/* The JSON rendering of a view: one object, written as the events come
 * into one buffer, with no whitespace. Strings hold the values
 * themselves, escaped by JSON's rules only (a NUL as \u0000); a string off
 * the wire whose octets are not UTF-8 holds them with each stray octet as
 * U+FFFD, and a member "<key>_octets" beside it gives them exactly, in hex
 * (or, where the octets are given in hex already, and in an array, the
 * string is null). */
#ifndef IOR_VIEW_JSON_SINK_H
#define IOR_VIEW_JSON_SINK_H

#include <string>

#include "common/out-buffer.h"
#include "view/sink.h"

namespace ior::view {

// The version of the JSON the tool writes, the last member of every
// object (so that a script that matches the start of a line keeps
// working). Raised when a member is renamed or removed or changes type or
// meaning; members added keep it. 1 was the JSON without this member,
// which held strings escaped for a terminal; 2 holds the values off the
// wire.
inline constexpr int kJsonSchema = 2;

class JsonSink final : public Sink {
 public:
  explicit JsonSink(OutBuffer *out) : out_(out) {}
  JsonSink(const JsonSink &) = delete;
  JsonSink &operator=(const JsonSink &) = delete;

  void begin_object(std::string_view key) override;
  void end_object() override { close('}'); }
  void begin_array(std::string_view key, std::string_view element, gsize count) override;
  void end_array() override { close(']'); }
  void begin_element() override { open('{'); }
  void begin_tagged_element(guint32 tag, const char *tag_name) override;
  void end_element() override { close('}'); }
  void text(std::string_view key, std::string_view value) override;
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style = Style::kQuoted) override;
  void hex(std::string_view key, const guint8 *data, gsize len) override;
  void number(std::string_view key, gint64 v) override;
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view unnamed) override;
  void named_number(std::string_view key, gint64 value, std::string_view name_key, const char *name,
                    std::string_view unnamed) override;
  void bits(std::string_view key, gint64 value, const char *const *names, gsize count) override;
  void boolean(std::string_view key, bool v) override;
  void null(std::string_view key) {
    this->key(key);
    literal("null");
  }

  // Opens and closes the outermost object. One sink writes one object
  // after another, each behind whatever the buffer holds at begin().
  void begin() {
    comma_ = false;
    open('{');
  }
  void end() { close('}'); }

 private:
  // The member's key and ':' (nothing for an array's element, key "").
  void key(std::string_view k);
  // Room for n octets of a value and the ',' before it, which is put in
  // when a value came before at this level; the value goes where the
  // pointer returned points, and wrote() takes its end.
  char *value_room(gsize n) {
    char *p = out_->room(n + 1);
    if (comma_) *p++ = ',';
    return p;
  }
  void wrote(char *end) {
    out_->wrote(end);
    comma_ = true;
  }
  void open(char c);
  void close(char c);
  // A string value: the octets in quotes, escaped where JSON must.
  void quoted(const char *s, gsize len);
  void literal(std::string_view word);
  OutBuffer *out_;
  bool comma_ = false;
};

}  // namespace ior::view

#endif
