/* What a view says, as a stream of events: the decode view (view/ref-view.h)
 * emits them as it goes over a reference, and each output renders them as
 * they come, with nothing built in between: text (view/text-sink.h), JSON
 * (view/json-sink.h), or a tree for the outputs that compare two views
 * (view/tree-sink.h). */
#ifndef IOR_VIEW_SINK_H
#define IOR_VIEW_SINK_H

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <glib.h>

#include "common/text-escape.h"
#include "wire/names.h"

namespace ior::view {

class Sink {
 public:
  virtual ~Sink() = default;

  // Members of the object being written; inside an array, key is "". A
  // key is one of the tool's own words: letters, digits and '_'.
  virtual void begin_object(std::string_view key) = 0;
  virtual void end_object() = 0;
  // element names one element in text ("profile" for "profiles").
  virtual void begin_array(std::string_view key, std::string_view element, gsize count) = 0;
  virtual void end_array() = 0;
  // An object element of the array being written; a tagged one (a profile,
  // a component) is headed by its tag and the tag's name (NULL for a tag no
  // table names: "unknown", and text gives the tag in hex too).
  virtual void begin_element() = 0;
  virtual void begin_tagged_element(guint32 tag, const char *tag_name) = 0;
  virtual void end_element() = 0;

  // The tool's own words: ASCII, shown as they are.
  virtual void text(std::string_view key, std::string_view value) = 0;
  // Text that came off the wire (or from the module, which took it from
  // there): escaped for a terminal in text, the value itself in JSON.
  enum class Style : guint8 {
    kQuoted,  // text shows it between double quotes, '"' and '\\' escaped
    kPlain,   // text shows it as it is: part of a longer value ("host:port")
    // Opaque octets (an object key): text shows them quoted, octet by
    // octet, printable ASCII as it is and every other octet as \xNN,
    // never read as UTF-8; JSON writes null when they are not UTF-8.
    kKey,
  };
  // (An element of an array, key "", whose octets are not UTF-8 is null in
  // JSON whatever its style: no member beside it can hold them.)
  virtual void wire(std::string_view key, const guint8 *data, gsize len, Style style = Style::kQuoted) = 0;
  // Octets in lower-case hex, shown as the tool's own words are: written
  // as text, unless the sink writes the digits in place.
  virtual void hex(std::string_view key, const guint8 *data, gsize len) {
    std::string digits(2 * len, '\0');
    hex_write(digits.data(), data, len);
    text(key, digits);
  }
  virtual void number(std::string_view key, gint64 v) = 0;
  virtual void boolean(std::string_view key, bool v) = 0;
  // A member written only where it holds, which text says in words: JSON
  // "key": true, text "key: words".
  virtual void flag(std::string_view key, std::string_view words) {
    (void)words;
    boolean(key, true);
  }

  // A value with what a registry calls it. Text: "key: value (name, name)",
  // or "(unnamed)" when the registry has none. JSON: the value, then each
  // name as a member of its own, null where the registry has none.
  using Name = std::pair<std::string_view, const char *>;  // JSON key, name or NULL
  virtual void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
                     std::string_view unnamed) = 0;
  // A number with the name a registry gives it (NULL for none). Text:
  // "key: 37 (NAME)", or "(unnamed)" where the registry has none. JSON:
  // the number, then the name as the member name_key, null where none.
  virtual void named_number(std::string_view key, gint64 value, std::string_view name_key, const char *name,
                            std::string_view unnamed) = 0;
  // A set of bits with the names of those set (wire/names.h). Text: "key:
  // Name, Name (value)", or "none (0)". JSON: the number, then the names
  // as an array of strings in the member "<key>_names".
  virtual void bits(std::string_view key, gint64 value, const char *const *names, gsize count) = 0;

  // The note on octets kept as hex because they do not parse, with where
  // their decoding broke as `ior check` says it: the field's path, the
  // reason and the octet of the reference (path "" where the walk gave no
  // word). Text says it all in the note; the others (JSON, the tree) keep
  // the note's words and give the place as the member "parse_error":
  // {"path", "reason", "octet"}.
  virtual void not_parsed(std::string_view path, std::string_view reason, gsize octet) {
    text("note", kNotParsed);
    if (path.empty()) return;
    begin_object("parse_error");
    text("path", path);
    text("reason", reason);
    number("octet", gint64(octet));
    end_object();
  }
  static constexpr std::string_view kNotParsed = "contents do not parse; shown as hex";

  void wire(std::string_view key, std::string_view s, Style style = Style::kQuoted) {
    wire(key, reinterpret_cast<const guint8 *>(s.data()), s.size(), style);
  }
};

// A set of bits as text shows it, "Name, Name (value)" or "none (0)", in s.
inline void bits_text(std::string &s, gint64 value, const char *const *names, gsize count) {
  s.clear();
  if (count)
    names_joined(s, names, count);
  else
    s = "none";
  s.append(" (").append(std::to_string(value)).push_back(')');
}

}  // namespace ior::view

#endif
