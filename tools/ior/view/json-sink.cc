#include "view/json-sink.h"

#include <cstring>

#include <rapidjson/writer.h>

#include "common/text-escape.h"

namespace ior::view {

namespace {

// RapidJSON's output stream over a string: the writer makes room for a
// whole value at a time (PutReserve) and puts its characters in without a
// check each (PutUnsafe). The string runs ahead of what is written, by
// the room made; done() cuts it back, once: what the caller appends
// after it stays.
struct StringStream {
  typedef char Ch;
  std::string *s;
  gsize used;
  bool open = true;
  void Reserve(gsize n) {
    // Ahead by as much again as is written: a step per doubling, not one
    // per value (the writer asks for room for a string escaped in full).
    if (s->size() - used < n) s->resize(used + n + MAX(gsize(1024), used));
  }
  void Put(char c) {
    Reserve(1);
    (*s)[used++] = c;
  }
  void Flush() {}
  void done() {
    if (open) s->resize(used);
    open = false;
  }
};

inline void PutReserve(StringStream &stream, size_t count) { stream.Reserve(count); }
inline void PutUnsafe(StringStream &stream, char c) { stream.s->data()[stream.used++] = c; }

// The first character from p on that JSON escapes (a control character,
// '"' or '\\'; any other octet is copied as it is), or end. Eight at a
// time while none of them needs one: a word holds one when the classic
// tests for a byte below n and for a zero byte say so of it, of it xor
// '"'s and of it xor '\\'s.
const char *unescaped_end(const char *p, const char *end) {
  constexpr guint64 kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  while (end - p >= 8) {
    guint64 x;
    memcpy(&x, p, 8);
    guint64 quote = x ^ (kOnes * '"'), slash = x ^ (kOnes * '\\');
    guint64 hit = ((x - kOnes * 0x20) & ~x) | ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash);
    if (hit & kHigh) break;
    p += 8;
  }
  while (p < end && guchar(*p) >= 0x20 && *p != '"' && *p != '\\') p++;
  return p;
}

}  // namespace

}  // namespace ior::view

// The writer's scan for the part of a string that needs no escape, which
// it makes only for its own buffer: here a run of such characters is
// copied in one step, where the writer would put them one at a time.
template <>
inline bool rapidjson::Writer<ior::view::StringStream>::ScanWriteUnescapedString(
    rapidjson::GenericStringStream<rapidjson::UTF8<>> &is, size_t length) {
  const char *from = is.src_, *end = is.head_ + length, *p = ior::view::unescaped_end(from, end);
  memcpy(os_->s->data() + os_->used, from, gsize(p - from));
  os_->used += gsize(p - from);
  is.src_ = p;
  return p < end;
}

namespace ior::view {

namespace {

// RapidJSON's writer, with a string that needs no escape (most keys and
// values) put in whole behind the writer's separator; any other goes
// through the writer's escaping.
class Writer : public rapidjson::Writer<StringStream> {
 public:
  explicit Writer(StringStream &s) : rapidjson::Writer<StringStream>(s) {}
  void Str(std::string_view v) {
    if (unescaped_end(v.data(), v.data() + v.size()) != v.data() + v.size()) {
      String(v.data(), rapidjson::SizeType(v.size()));
      return;
    }
    Prefix(rapidjson::kStringType);
    os_->Reserve(v.size() + 2);
    char *p = os_->s->data() + os_->used;
    p[0] = '"';
    memcpy(p + 1, v.data(), v.size());
    p[v.size() + 1] = '"';
    os_->used += v.size() + 2;
    EndValue(true);
  }
};

}  // namespace

struct JsonSink::Writer {
  StringStream stream;
  ior::view::Writer json;
  explicit Writer(std::string *out) : stream{out, out->size()}, json(stream) {}
};

JsonSink::JsonSink(std::string *out) : w_(std::make_unique<Writer>(out)) {}
JsonSink::~JsonSink() { w_->stream.done(); }

void JsonSink::key(std::string_view k) {
  if (!k.empty()) w_->json.Str(k);
}

void JsonSink::begin() {
  // Another object, behind whatever the string holds now.
  w_->stream = {w_->stream.s, w_->stream.s->size()};
  w_->json.Reset(w_->stream);
  w_->json.StartObject();
}
void JsonSink::end() {
  w_->json.EndObject();
  w_->stream.done();
}

void JsonSink::begin_object(std::string_view k) {
  key(k);
  w_->json.StartObject();
}
void JsonSink::end_object() { w_->json.EndObject(); }

void JsonSink::begin_array(std::string_view k, std::string_view, gsize) {
  key(k);
  w_->json.StartArray();
}
void JsonSink::end_array() { w_->json.EndArray(); }

void JsonSink::begin_element() { w_->json.StartObject(); }
void JsonSink::begin_tagged_element(guint32 tag, const char *tag_name) {
  w_->json.StartObject();
  w_->json.Str("tag");
  w_->json.Uint(tag);
  w_->json.Str("tag_name");
  w_->json.Str(tag_name ? tag_name : "unknown");
}
void JsonSink::end_element() { w_->json.EndObject(); }

void JsonSink::text(std::string_view k, std::string_view value) {
  key(k);
  w_->json.Str(value);
}

namespace {

// Octets from 1 to 0x7f only: what GLib's validation takes for UTF-8 (it
// refuses a NUL), as most text off the wire is, told eight at a time where
// the validation goes an octet at a time. A word has a zero octet when the
// classic test says so (exact once no octet has its top bit set).
bool ascii(const guint8 *data, gsize len) {
  constexpr guint64 kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  gsize i = 0;
  guint64 hit = 0;
  for (; i + 8 <= len; i += 8) {
    guint64 x;
    memcpy(&x, data + i, 8);
    hit |= x | ((x - kOnes) & ~x);
  }
  for (; i < len; i++) hit |= data[i] ? data[i] : 0x80;
  return (hit & kHigh) == 0;
}

}  // namespace

void JsonSink::wire(std::string_view k, const guint8 *data, gsize len, Style style) {
  auto *s = reinterpret_cast<const char *>(data);
  if (ascii(data, len) || g_utf8_validate_len(s, len, nullptr)) {
    key(k);
    w_->json.Str({s, len});
    return;
  }
  key(k);
  if (style == Style::kOrNull) {
    w_->json.Null();
    return;
  }
  gchar *valid = g_utf8_make_valid(s, gssize(len));
  w_->json.Str(valid);
  g_free(valid);
  std::string octets_key = std::string(k) + "_octets";
  key(octets_key);
  std::string hex;
  hex_append(hex, data, len);
  w_->json.Str(hex);
}

void JsonSink::number(std::string_view k, gint64 v) {
  key(k);
  w_->json.Int64(v);
}

void JsonSink::boolean(std::string_view k, bool v) {
  key(k);
  w_->json.Bool(v);
}

void JsonSink::named(std::string_view k, std::string_view value, std::initializer_list<Name> names,
                     std::string_view) {
  text(k, value);
  for (const Name &n : names) {
    key(n.first);
    if (n.second)
      w_->json.Str(n.second);
    else
      w_->json.Null();
  }
}

}  // namespace ior::view
