#include "common/text-escape.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

void append_byte_escape(std::string &out, guint8 c) {
  static const char kHex[] = "0123456789abcdef";
  // One append: binary keys are made of little else.
  const char escape[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
  out.append(escape, 4);
}

// "\u{XXXX}": four hex digits at least, as many as the code point needs.
// Made by hand: a printf for each would cost as much as the rest of the
// line.
void append_unichar_escape(std::string &out, gunichar u) {
  static const char kHex[] = "0123456789abcdef";
  char escape[10] = {'\\', 'u', '{'};
  int digits = u > 0xfffff ? 6 : u > 0xffff ? 5 : 4;
  for (int i = 0; i < digits; i++) escape[3 + i] = kHex[(u >> (4 * (digits - 1 - i))) & 15];
  escape[3 + digits] = '}';
  out.append(escape, gsize(4 + digits));
}

// Characters that change what a terminal shows without being printed: the
// bidirectional overrides and zero-width characters among them. The space
// separators beyond ASCII (no-break, em, ideographic space...) look like a
// plain space or nothing, so a host or key holding one would pass for
// another; only U+0020 stays as it is, and it never gets here.
bool hidden_unichar(gunichar u) {
  switch (g_unichar_type(u)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_PRIVATE_USE:
      return true;
    default:
      return false;
  }
}

}  // namespace

gsize text_plain_prefix(const guint8 *data, gsize len) {
  gsize i = 0;
  // Eight at a time while all are plain.
  for (; i + 8 <= len; i += 8) {
    guint64 x;
    memcpy(&x, data + i, 8);
    if (!text_plain_word(x)) break;
  }
  while (i < len && text_plain_octet(data[i])) i++;
  return i;
}

void text_escape_append(std::string &out, const guint8 *data, gsize len, bool quoted) {
  const char *p = reinterpret_cast<const char *>(data);
  const char *end = p + len;
  while (p < end) {
    // Most text is printable ASCII: taken a run at a time.
    const char *run = p + text_plain_prefix(reinterpret_cast<const guint8 *>(p), gsize(end - p));
    if (run > p) {
      out.append(p, gsize(run - p));
      p = run;
      continue;
    }
    guint8 c = guint8(*p);
    if (c < 0x80) {
      if (c == '\\')
        out += "\\\\";
      else if (c == '"' && quoted)
        out += "\\\"";
      else if (c == '\n')
        out += "\\n";
      else if (c == '\t')
        out += "\\t";
      else if (c == '\r')
        out += "\\r";
      else if (c < 0x20 || c == 0x7f)
        append_byte_escape(out, c);
      else
        out += char(c);
      p++;
      continue;
    }
    gunichar u = g_utf8_get_char_validated(p, end - p);
    if (u == gunichar(-1) || u == gunichar(-2)) {
      append_byte_escape(out, c);
      p++;
      continue;
    }
    const char *next = g_utf8_next_char(p);
    if (hidden_unichar(u)) {
      append_unichar_escape(out, u);
    } else {
      out.append(p, next - p);
    }
    p = next;
  }
}

std::string text_escape(const guint8 *data, gsize len) {
  std::string out;
  out.reserve(len);
  text_escape_append(out, data, len);
  return out;
}

bool text_has_hidden(const guint8 *data, gsize len) {
  const char *p = reinterpret_cast<const char *>(data);
  const char *end = p + len;
  while (p < end) {
    guint8 c = guint8(*p);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) return true;
      p++;
      continue;
    }
    gunichar u = g_utf8_get_char_validated(p, end - p);
    if (u == gunichar(-1) || u == gunichar(-2) || hidden_unichar(u)) return true;
    p = g_utf8_next_char(p);
  }
  return false;
}

void octets_escape_append(std::string &out, const guint8 *data, gsize len, bool quoted) {
  for (gsize i = 0; i < len;) {
    gsize run = text_plain_prefix(data + i, len - i);
    out.append(reinterpret_cast<const char *>(data + i), run);
    i += run;
    if (i == len) break;
    guint8 c = data[i++];
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += quoted ? "\\\"" : "\"";
    else
      append_byte_escape(out, c);
  }
}

bool utf8_valid_with_nul(const char *s, gsize len) {
  for (const char *end = s + len;;) {
    auto *nul = static_cast<const char *>(memchr(s, '\0', gsize(end - s)));
    if (!g_utf8_validate_len(s, gsize((nul ? nul : end) - s), nullptr)) return false;
    if (!nul) return true;
    s = nul + 1;
  }
}

std::string utf8_made_valid_with_nul(const char *s, gsize len) {
  std::string out;
  for (const char *end = s + len;;) {
    auto *nul = static_cast<const char *>(memchr(s, '\0', gsize(end - s)));
    gchar *valid = g_utf8_make_valid(s, (nul ? nul : end) - s);
    out += valid;
    g_free(valid);
    if (!nul) return out;
    out += '\0';
    s = nul + 1;
  }
}

std::string text_escape(const char *s) {
  return s ? text_escape(reinterpret_cast<const guint8 *>(s), strlen(s)) : std::string();
}

namespace {

// Each octet's two digits.
constexpr auto kHexPairs = [] {
  std::array<char, 512> t{};
  const char *digits = "0123456789abcdef";
  for (int i = 0; i < 256; i++) {
    t[2 * i] = digits[i >> 4];
    t[2 * i + 1] = digits[i & 15];
  }
  return t;
}();

}  // namespace

#ifdef __SSE2__
// Sixteen digits of eight octets: each octet's high and low half side by
// side, then '0' added to each, and 'a' - '0' - 10 more to those above 9.
inline __m128i hex_digits16(__m128i octets) {
  const __m128i low = _mm_set1_epi8(0x0f);
  __m128i halves = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(octets, 4), low), _mm_and_si128(octets, low));
  __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(halves, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
  return _mm_add_epi8(_mm_add_epi8(halves, _mm_set1_epi8('0')), letters);
}
#endif

char *hex_write(char *to, const guint8 *data, gsize len) {
  gsize i = 0;
#ifdef __SSE2__
  for (; i + 8 <= len; i += 8) {
    __m128i octets = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(data + i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 2 * i), hex_digits16(octets));
  }
#endif
  for (; i < len; i++) memcpy(to + 2 * i, &kHexPairs[2 * data[i]], 2);
  return to + 2 * len;
}

void hex_append(std::string &out, const guint8 *data, gsize len) {
  gsize at = out.size();
  out.resize(at + 2 * len);
  hex_write(out.data() + at, data, len);
}

std::string hex_string(const guint8 *data, gsize len) {
  std::string out;
  hex_append(out, data, len);
  return out;
}

std::string ior_string(const guint8 *data, gsize len) {
  std::string out = "IOR:";
  hex_append(out, data, len);
  return out;
}

// Appended piece by piece: g++ 12 at -O3 takes `"\"" + std::string` for an
// overlapping copy and warns (-Wrestrict).
std::string text_quoted(const guint8 *data, gsize len) {
  std::string out = "\"";
  out.reserve(len + 2);
  text_escape_append(out, data, len, true);
  out += '"';
  return out;
}

std::string octets_quoted(const guint8 *data, gsize len) {
  std::string out = "\"";
  out.reserve(len + 2);
  octets_escape_append(out, data, len, true);
  out += '"';
  return out;
}

std::string text_quoted(std::string_view s) { return text_quoted(reinterpret_cast<const guint8 *>(s.data()), s.size()); }

std::string text_quoted(const char *s) { return text_quoted(reinterpret_cast<const guint8 *>(s ? s : ""), s ? strlen(s) : 0); }
