#include "view/text-sink.h"

#include "common/number-text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ior::view {

using text_line::put;

char *TextSink::element_head(gsize tail) {
  using text_line::kSpaces;
  gsize indent = gsize(depth_) * 2;
  Array &a = arrays_.back();
  char index[24];
  index[0] = ' ';
  gsize index_len = gsize(std::to_chars(index + 1, index + sizeof index, a.next++).ptr - index);
  gsize line = indent + a.element.size() + index_len + 1 + tail;
  char *p = out_->room(line + kSpaces.size());
  out_->wrote(p + line);
  text_line::indent_to(p, indent);
  p = put(p + indent, a.element);
  p = put(p, {index, index_len});
  *p++ = ':';
  return p;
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

namespace {

#ifdef __SSE2__
// A bit for each octet of x that is not text_plain_octet (bit i for octet
// i): one that, taken as signed, is below 0x20 (a control character, or
// one with its top bit set), DEL, the backslash or the double quote.
inline unsigned not_plain(__m128i x) {
  __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
  __m128i hit = _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)),
                             _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(0x7f)), marks));
  return unsigned(_mm_movemask_epi8(hit));
}
#endif

}  // namespace

// Sixteen at a time; a last part shorter than that, or text as short, is
// checked as one piece of loads that overlap: most text off the wire is
// short and plain.
gsize text_line::copy_plain(char *p, const guint8 *s, gsize len) {
#ifdef __SSE2__
  if (len >= 16) {
    gsize i = 0;
    for (; i + 16 <= len; i += 16) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), x);
      if (unsigned m = not_plain(x)) return i + gsize(__builtin_ctz(m));
    }
    if (i == len) return len;
    // The last sixteen, over the end of those before: the first octet
    // marked lies behind them.
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + len - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + len - 16), x);
    unsigned m = not_plain(x);
    return m ? len - 16 + gsize(__builtin_ctz(m)) : len;
  }
  if (len >= 8) {
    // The first eight and the last eight, side by side.
    __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
    __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + len - 8));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), a);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p + len - 8), b);
    unsigned m = not_plain(_mm_unpacklo_epi64(a, b));
    if (m & 0xff) return gsize(__builtin_ctz(m));
    return m ? len - 8 + gsize(__builtin_ctz(m >> 8)) : len;
  }
  if (len >= 4) {
    // The same by four.
    guint32 a, b;
    memcpy(&a, s, 4);
    memcpy(&b, s + len - 4, 4);
    memcpy(p, &a, 4);
    memcpy(p + len - 4, &b, 4);
    unsigned m = not_plain(_mm_set_epi32(0, 0, gint(b), gint(a))) & 0xff;
    if (m & 0xf) return gsize(__builtin_ctz(m));
    return m ? len - 4 + gsize(__builtin_ctz(m >> 4)) : len;
  }
  gsize plain = 0;
#else
  gsize plain = 0;
  for (; plain + 8 <= len; plain += 8) {
    guint64 x;
    memcpy(&x, s + plain, 8);
    if (!text_plain_word(x)) break;
    memcpy(p + plain, &x, 8);
  }
  // The last octets as a word too, over the end of the words before.
  if (plain < len && plain + 8 > len && len >= 8) {
    guint64 x;
    memcpy(&x, s + len - 8, 8);
    if (text_plain_word(x)) {
      memcpy(p + len - 8, &x, 8);
      return len;
    }
  }
#endif
  for (; plain < len && text_plain_octet(s[plain]); plain++) p[plain] = char(s[plain]);
  return plain;
}

void TextSink::escape_rest(char *p, const guint8 *rest, gsize len, Style style) {
  // Into a string kept for it, then behind the plain part (which is what
  // the escapes keep as it is).
  bool quoted = style != Style::kPlain;
  out_->wrote(p);
  escaped_.clear();
  if (style == Style::kKey)
    octets_escape_append(escaped_, rest, len, true);
  else
    text_escape_append(escaped_, rest, len, quoted);
  p = put(out_->room(escaped_.size() + 2), escaped_);
  if (quoted) *p++ = '"';
  *p++ = '\n';
  out_->wrote(p);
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

void TextSink::named_number(std::string_view key, gint64 value, std::string_view, const char *name,
                            std::string_view unnamed) {
  // Built in the room kept for escaped text, which no line holds now.
  escaped_ = std::to_string(value);
  escaped_.append(" (").append(name ? std::string_view(name) : unnamed).push_back(')');
  text(key, escaped_);
}

void TextSink::bits(std::string_view key, gint64 value, const char *const *names, gsize count) {
  // "key: Name, Name (value)\n" (or "none (0)"), measured first and
  // written into room made for all of it: one comes with most SSL
  // components.
  char digits[24];
  gsize n = gsize(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  gsize lengths[32];
  gsize len = 1 + (count ? 0 : 4) + 2 + n + 2;
  for (gsize i = 0; i < count; i++) len += (lengths[i] = strlen(names[i])) + (i ? 2 : 0);
  char *p = head(key, len);
  *p++ = ' ';
  if (!count) p = put(p, "none");
  for (gsize i = 0; i < count; i++) {
    if (i) p = put(p, ", ");
    p = put(p, {names[i], lengths[i]});
  }
  p = put(p, " (");
  p = put(p, {digits, n});
  put(p, ")\n");
}

}  // namespace ior::view
