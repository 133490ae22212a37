#include "view/json-sink.h"

#include <charconv>
#include <cstring>

#include "common/text-escape.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ior::view {

namespace {

constexpr guint64 kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;

// The top bit of each octet of x that JSON escapes (a control character,
// '"' or '\\'), and with kAscii of each that has its top bit set; exact
// for the first octet so marked, which is all a scan needs: the classic
// tests for an octet below n and for a zero octet, on x, on x xor '"'s
// and on x xor '\\'s.
template <bool kAscii>
guint64 marked(guint64 x) {
  guint64 quote = x ^ (kOnes * '"'), slash = x ^ (kOnes * '\\');
  guint64 hit = ((x - kOnes * 0x20) & ~x) | ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash);
  if (kAscii) hit |= x;
  return hit & kHigh;
}

bool plain(char c) { return guchar(c) >= 0x20 && c != '"' && c != '\\'; }

guint64 load64(const char *s) {
  guint64 x;
  memcpy(&x, s, 8);
  return x;
}
guint32 load32(const char *s) {
  guint32 x;
  memcpy(&x, s, 4);
  return x;
}

// Copies octets from s to p while none needs an escape (nor, kAscii, has
// its top bit set); p has room for all of them. Returns where it
// stopped; p is moved past what it copied. Eight at a time; a last part
// shorter than eight (or a string as short) is told and copied by loads
// that overlap, with no loop and nothing read outside the string: most
// keys and values are short.
template <bool kAscii>
const char *copy_plain(char *&p, const char *s, const char *end) {
  gsize n = gsize(end - s);
#ifdef __SSE2__
  if (n >= 16) {
    // Sixteen at a time: an octet is marked when it is '"' or '\\', when
    // the lesser of it and 0x1f is itself, and (kAscii) by its top bit.
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1f);
    auto clean = [&](const char *at, __m128i *x) {
      *x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(*x, quote), _mm_cmpeq_epi8(*x, slash)),
                                 _mm_cmpeq_epi8(_mm_min_epu8(*x, control), *x));
      int mask = _mm_movemask_epi8(hit);
      if (kAscii) mask |= _mm_movemask_epi8(*x);
      return mask == 0;
    };
    __m128i x;
    while (end - s >= 16) {
      if (!clean(s, &x)) break;
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x);
      p += 16;
      s += 16;
    }
    if (s == end) return s;
    if (end - s < 16 && clean(end - 16, &x)) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p + (end - s) - 16), x);
      p += end - s;
      return end;
    }
  } else if (n >= 8) {
    guint64 a = load64(s), b = load64(end - 8);
    if (!marked<kAscii>(a) && !marked<kAscii>(b)) {
      memcpy(p, &a, 8);
      memcpy(p + n - 8, &b, 8);
      p += n;
      return end;
    }
  }
#else
  if (n >= 8) {
    while (end - s >= 8) {
      guint64 x = load64(s);
      if (marked<kAscii>(x)) break;
      memcpy(p, &x, 8);
      p += 8;
      s += 8;
    }
    if (s == end) return s;
    if (end - s < 8 && !marked<kAscii>(load64(end - 8))) {
      memcpy(p + (end - s) - 8, end - 8, 8);
      p += end - s;
      return end;
    }
  }
#endif
  else if (n >= 4) {
    guint32 a = load32(s), b = load32(end - 4);
    if (!marked<kAscii>(a | guint64(b) << 32)) {
      memcpy(p, &a, 4);
      memcpy(p + n - 4, &b, 4);
      p += n;
      return end;
    }
  } else if (n > 0) {
    // Each of the three octets (at most) in a word of plain ones.
    guint64 x = kOnes * 'a';
    x = (x & ~guint64(0xffffff)) | guchar(s[0]) | guint64(guchar(s[n / 2])) << 8 | guint64(guchar(s[n - 1])) << 16;
    if (!marked<kAscii>(x)) {
      p[0] = s[0];
      p[n / 2] = s[n / 2];
      p[n - 1] = s[n - 1];
      p += n;
      return end;
    }
  }
  while (s < end && plain(*s) && (!kAscii || guchar(*s) < 0x80)) *p++ = *s++;
  return s;
}

// An octet as JSON writes it when it must: the short escapes where JSON
// has one, \u00XX for any other control character.
char *escape(char *p, char c) {
  static const char kHex[] = "0123456789ABCDEF";
  *p++ = '\\';
  switch (c) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\b': *p++ = 'b'; break;
    case '\t': *p++ = 't'; break;
    case '\n': *p++ = 'n'; break;
    case '\f': *p++ = 'f'; break;
    case '\r': *p++ = 'r'; break;
    default:
      memcpy(p, "u00", 3);
      p[3] = kHex[guchar(c) >> 4];
      p[4] = kHex[guchar(c) & 15];
      p += 5;
  }
  return p;
}

// Octets from 1 to 0x7f only: what GLib's validation takes for UTF-8 (it
// refuses a NUL), as most text off the wire is, told eight at a time where
// the validation goes an octet at a time. A word has a zero octet when the
// classic test says so (exact once no octet has its top bit set).
bool ascii(const guint8 *data, gsize len) {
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

void JsonSink::key(std::string_view k) {
  if (k.empty()) return;
  // A key is one of the tool's own words: nothing in it to escape.
  char *p = value_room(k.size() + 3);
  *p++ = '"';
  memcpy(p, k.data(), k.size());
  p += k.size();
  *p++ = '"';
  *p++ = ':';
  out_->wrote(p);
  comma_ = false;
}

void JsonSink::open(char c) {
  char *p = value_room(1);
  *p++ = c;
  wrote(p);
  comma_ = false;
}

void JsonSink::close(char c) {
  out_->push_back(c);
  comma_ = true;
}

void JsonSink::quoted(const char *s, gsize len) {
  // Room for the quotes and one more (a key's ':').
  char *p = value_room(len + 3);
  *p++ = '"';
  const char *end = s + len;
  s = copy_plain<false>(p, s, end);
  if (s < end) {
    // Up to six octets for each left, made room for once.
    out_->wrote(p);
    p = out_->room(6 * gsize(end - s) + 3);
    for (; s < end; s++) {
      if (plain(*s))
        *p++ = *s;
      else
        p = escape(p, *s);
    }
  }
  *p++ = '"';
  wrote(p);
}

void JsonSink::literal(std::string_view word) {
  char *p = value_room(word.size());
  memcpy(p, word.data(), word.size());
  wrote(p + word.size());
}

void JsonSink::begin_object(std::string_view k) {
  key(k);
  open('{');
}

void JsonSink::begin_array(std::string_view k, std::string_view, gsize) {
  key(k);
  open('[');
}

void JsonSink::begin_tagged_element(guint32 tag, const char *tag_name) {
  open('{');
  number("tag", tag);
  text("tag_name", tag_name ? tag_name : "unknown");
}

void JsonSink::text(std::string_view k, std::string_view value) {
  key(k);
  quoted(value.data(), value.size());
}

void JsonSink::wire(std::string_view k, const guint8 *data, gsize len, Style style) {
  auto *s = reinterpret_cast<const char *>(data);
  key(k);
  {
    // Most text off the wire is ASCII with nothing to escape: copied as
    // it is checked.
    char *p = value_room(len + 2);
    *p++ = '"';
    if (copy_plain<true>(p, s, s + len) == s + len) {
      *p++ = '"';
      wrote(p);
      return;
    }
  }
  if (ascii(data, len) || utf8_valid_with_nul(s, len)) {
    quoted(s, len);
    return;
  }
  // An element of an array has no member beside it to hold the octets.
  if (style == Style::kKey || k.empty()) {
    literal("null");
    return;
  }
  std::string valid = utf8_made_valid_with_nul(s, len);
  quoted(valid.data(), valid.size());
  std::string octets_key = std::string(k) + "_octets";
  key(octets_key);
  std::string hex;
  hex_append(hex, data, len);
  quoted(hex.data(), hex.size());
}

void JsonSink::hex(std::string_view k, const guint8 *data, gsize len) {
  key(k);
  // Hex digits need no escape.
  char *p = value_room(2 * len + 2);
  *p++ = '"';
  p = hex_write(p, data, len);
  *p++ = '"';
  wrote(p);
}

void JsonSink::number(std::string_view k, gint64 v) {
  key(k);
  char *p = value_room(24);
  p = std::to_chars(p, p + 24, v).ptr;
  wrote(p);
}

void JsonSink::boolean(std::string_view k, bool v) {
  key(k);
  literal(v ? "true" : "false");
}

void JsonSink::named(std::string_view k, std::string_view value, std::initializer_list<Name> names,
                     std::string_view) {
  text(k, value);
  for (const Name &n : names) {
    key(n.first);
    if (n.second)
      quoted(n.second, strlen(n.second));
    else
      literal("null");
  }
}

void JsonSink::named_number(std::string_view k, gint64 value, std::string_view name_key, const char *name,
                            std::string_view) {
  number(k, value);
  key(name_key);
  if (name)
    quoted(name, strlen(name));
  else
    literal("null");
}

void JsonSink::bits(std::string_view k, gint64 value, const char *const *names, gsize count) {
  number(k, value);
  // "<key>_names": the key is one of the tool's own short words.
  char names_key[64];
  gsize n = MIN(k.size(), sizeof names_key - 6);
  memcpy(names_key, k.data(), n);
  memcpy(names_key + n, "_names", 6);
  begin_array({names_key, n + 6}, "", count);
  for (gsize i = 0; i < count; i++) text("", names[i]);
  end_array();
}

}  // namespace ior::view
