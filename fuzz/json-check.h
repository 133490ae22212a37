/* The check of `ior decode --json`'s output, shared by the JSON fuzz
 * harness and the view suite that replays its corpus. Header-only.
 *
 * Arbitrary octets are an encapsulation holding a reference, read as
 * `ior decode --json` reads it and written through the JSON sink. Whatever
 * decodes must come out as one line that a strict parser (UTF-8 checked)
 * accepts, and every member must hold what the view gave the sink: the
 * view's events are recorded into a document of their own beside the
 * sink, and the parsed output must equal it, string for string, octet for
 * octet. */
#ifndef IOP_FUZZ_JSON_CHECK_H
#define IOP_FUZZ_JSON_CHECK_H

#include <string>
#include <vector>

#include <glib.h>
#include <rapidjson/document.h>

#include "common/text-escape.h"
#include "ref/decoded.h"
#include "view/json-sink.h"
#include "view/ref-view.h"

namespace iop_fuzz {

namespace json_check {

using ior::view::Sink;
using rapidjson::Value;

// The value each event stands for, as the JSON sink documents it: a string
// off the wire that is UTF-8 as it is; one that is not, with each stray
// octet as U+FFFD and its octets in hex beside it (or null where asked).
class Expected : public Sink {
 public:
  explicit Expected(rapidjson::Document *doc) : a_(doc->GetAllocator()) {
    doc->SetObject();
    open_.push_back(doc);
  }

  void begin_object(std::string_view key) override { push(key, Value(rapidjson::kObjectType)); }
  void end_object() override { open_.pop_back(); }
  void begin_array(std::string_view key, std::string_view, gsize) override { push(key, Value(rapidjson::kArrayType)); }
  void end_array() override { open_.pop_back(); }
  void begin_element() override { push("", Value(rapidjson::kObjectType)); }
  void begin_tagged_element(guint32 tag, const char *tag_name) override {
    push("", Value(rapidjson::kObjectType));
    add("tag", Value(tag));
    add("tag_name", str(tag_name ? tag_name : "unknown"));
  }
  void end_element() override { open_.pop_back(); }
  void text(std::string_view key, std::string_view value) override { add(key, str(value)); }
  using Sink::wire;
  void wire(std::string_view key, const guint8 *data, gsize len, Style style) override {
    auto *s = reinterpret_cast<const char *>(data);
    if (utf8_valid_with_nul(s, len)) {
      add(key, str({s, len}));
      return;
    }
    if (style == Style::kKey || key.empty()) {
      add(key, Value());
      return;
    }
    add(key, str(utf8_made_valid_with_nul(s, len)));
    std::string hex;
    for (gsize i = 0; i < len; i++) {
      char two[3];
      g_snprintf(two, sizeof two, "%02x", data[i]);
      hex += two;
    }
    add(std::string(key) + "_octets", str(hex));
  }
  void number(std::string_view key, gint64 v) override { add(key, Value(static_cast<int64_t>(v))); }
  void boolean(std::string_view key, bool v) override { add(key, Value(v)); }
  void named(std::string_view key, std::string_view value, std::initializer_list<Name> names,
             std::string_view) override {
    add(key, str(value));
    for (const Name &n : names) add(n.first, n.second ? str(n.second) : Value());
  }
  void named_number(std::string_view key, gint64 v, std::string_view name_key, const char *name,
                    std::string_view) override {
    number(key, v);
    add(name_key, name ? str(name) : Value());
  }
  void bits(std::string_view key, gint64 v, const char *const *names, gsize count) override {
    number(key, v);
    Value list(rapidjson::kArrayType);
    for (gsize i = 0; i < count; i++) list.PushBack(str(names[i]), a_);
    add(std::string(key) + "_names", std::move(list));
  }

 private:
  Value str(std::string_view s) { return Value(s.data(), rapidjson::SizeType(s.size()), a_); }
  void add(std::string_view key, Value v) {
    Value &into = *open_.back();
    if (into.IsArray())
      into.PushBack(v, a_);
    else
      into.AddMember(str(key), v, a_);
  }
  void push(std::string_view key, Value v) {
    Value &into = *open_.back();
    if (into.IsArray()) {
      into.PushBack(v, a_);
      open_.push_back(&into[into.Size() - 1]);
    } else {
      into.AddMember(str(key), v, a_);
      open_.push_back(&(into.MemberEnd() - 1)->value);
    }
  }

  rapidjson::Document::AllocatorType &a_;
  std::vector<Value *> open_;
};

}  // namespace json_check

// "" when the octets do not decode or their JSON holds; otherwise what is
// wrong, and the JSON.
inline std::string check_json_input(const guint8 *data, gsize size) {
  using ior::view::Sink;
  GBytes *octets = g_bytes_new(data, size);
  DecodedRef ref;
  GError *error = nullptr;
  bool decoded = ior_decode_octets(octets, &ref, &error, ior::wire::Detail::kSummary);
  g_bytes_unref(octets);
  g_clear_error(&error);
  if (!decoded) return "";

  // The input's label is text off the command line, UTF-8 or not: the
  // input's first octets stand for one.
  const guint8 *label = data;
  gsize label_len = MIN(size, gsize(8));
  std::string out;
  {
    ior::OutBuffer written;
    ior::view::JsonSink json(&written);
    json.begin();
    json.wire("input", label, label_len, Sink::Style::kQuoted);
    ior::view::emit_ref(ref, json, ior::view::Readings::kInPlace);
    json.number("schema", 2);
    json.end();
    out = written.view();
  }
  rapidjson::Document want;
  {
    json_check::Expected expected(&want);
    expected.wire("input", label, label_len, Sink::Style::kQuoted);
    ior::view::emit_ref(ref, expected, ior::view::Readings::kInPlace);
    expected.number("schema", 2);
  }

  // One object on one line: JSON Lines.
  if (out.find('\n') != std::string::npos) return "a newline inside the object\n" + out;
  rapidjson::Document got;
  got.Parse<rapidjson::kParseValidateEncodingFlag>(out.data(), out.size());
  if (got.HasParseError())
    return "not JSON at offset " + std::to_string(got.GetErrorOffset()) + " (code " +
           std::to_string(int(got.GetParseError())) + ")\n" + out;
  if (!got.IsObject()) return "not an object\n" + out;
  if (got != want) return "a member differs from what the view gave\n" + out;
  return "";
}

}  // namespace iop_fuzz

#endif
