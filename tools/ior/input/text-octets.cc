#include "input/text-octets.h"

#include <array>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/errors.h"
#include "common/text-escape.h"
#include "input/corbaloc.h"
#include "iop/iop-profiles.h"
#include "platform/objref.h"

namespace {

// The URL's addresses as IIOP profiles and its key as the reference's key,
// written by the module's writer.
char *corbaloc_to_string(const CorbalocAddrs &addrs) {
  Brenk_OAObject *oa = Brenk_OAObject_new(addrs.key, addrs.key_len);
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  obj->object_key = Brenk_OAObject_object_to_objkey(oa);
  Brenk_OAObject_free(oa);
  GSList *list = nullptr;
  for (guint i = 0; i < addrs.n_addrs; i++) {
    // A record as the module's own are: zeroed, then filled in.
    auto *iiop = g_new0(IOP_TAG_INTERNET_IOP_rec, 1);
    iiop->tag = IOP_TAG_INTERNET_IOP;
    iiop->iiop_version = GIOP_VersionIndex(addrs.addrs[i].minor);
    iiop->host = g_strdup(addrs.addrs[i].host);
    iiop->port = addrs.addrs[i].port;
    list = g_slist_prepend(list, iiop);
  }
  obj->profile_list = g_slist_reverse(list);
  char *s = Brenk_object_to_string(obj, "");
  Brenk_Object_release(obj);
  return s;
}

bool fail(gsize *column, gsize at, GError **error, const std::string &message) {
  *column = at;
  g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, message.c_str());
  return false;
}

bool starts_with(std::string_view text, gsize at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && g_ascii_strncasecmp(text.data() + at, prefix.data(), prefix.size()) == 0;
}

// How many leading characters of text (from at) agree with prefix.
gsize agreeing(std::string_view text, gsize at, std::string_view prefix) {
  gsize n = 0;
  while (n < prefix.size() && at + n < text.size() && g_ascii_tolower(text[at + n]) == g_ascii_tolower(prefix[n])) n++;
  return n;
}

bool is_hex(char c) { return g_ascii_isxdigit(c); }

// Each character's value as a hex digit, or -1.
constexpr auto kHexValue = [] {
  std::array<gint8, 256> t{};
  for (auto &v : t) v = -1;
  for (int c = 0; c < 10; c++) t['0' + c] = gint8(c);
  for (int c = 0; c < 6; c++) t['a' + c] = t['A' + c] = gint8(10 + c);
  return t;
}();

}  // namespace

bool ior_text_is_hex_reference(std::string_view text) {
  gsize start = 0, end = text.size();
  while (start < end && g_ascii_isspace(text[start])) start++;
  while (end > start && g_ascii_isspace(text[end - 1])) end--;
  if (!starts_with(text, start, "IOR:")) return false;
  for (gsize i = start + 4; i < end; i++)
    if (!is_hex(text[i])) return false;
  return true;
}

bool ior_text_check(std::string_view text, gsize *column, GError **error) {
  gsize start = 0, end = text.size();
  while (start < end && g_ascii_isspace(text[start])) start++;
  while (end > start && g_ascii_isspace(text[end - 1])) end--;
  if (start == end) {
    *column = 1;
    g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_EMPTY, "empty input");
    return false;
  }
  // Pasted from a log or a mail: taken as it is, so that what is read is
  // what was given; the message says what to take away.
  char c = text[start];
  if (c == '"' || c == '\'' || starts_with(text, start, "\xe2\x80\x9c") || starts_with(text, start, "\xe2\x80\x98"))
    return fail(column, start + 1, error, "a reference in quotes: give it without them");
  // An editor's mark at the head of a file: no prefix of any kind follows
  // at the first character, but the reference may well be right behind it.
  if (starts_with(text, start, "\xef\xbb\xbf"))
    return fail(column, start + 1, error, "a byte-order mark (U+FEFF) before the reference: remove it");
  if (starts_with(text, start, "corbaloc:")) {
    // Parsed here for the place of its fault, and again when it is read.
    std::string url(text.substr(start, end - start));
    CorbalocAddrs addrs{};
    gsize at = 0;
    GError *fault = nullptr;
    if (!ior_corbaloc_parse_at(url.c_str(), &addrs, &at, &fault)) {
      std::string message = fault->message;
      g_error_free(fault);
      return fail(column, start + at, error, message);
    }
    ior_corbaloc_clear(&addrs);
    return true;
  }
  if (starts_with(text, start, "IOR:")) {
    gsize hex = start + 4;
    if (hex == end) return fail(column, hex + 1, error, "nothing behind \"IOR:\"");
    for (gsize i = hex; i < end; i++) {
      if (is_hex(text[i])) continue;
      auto ch = guchar(text[i]);
      char *m = g_ascii_isprint(ch) ? g_strdup_printf("'%c' is not a hex digit", ch)
                                    : g_strdup_printf("character 0x%02x is not a hex digit", ch);
      std::string message = m;
      g_free(m);
      if (g_ascii_isspace(ch)) message += " (a reference is one word: join its parts)";
      return fail(column, i + 1, error, message);
    }
    if ((end - hex) % 2)
      return fail(column, end, error, "odd number of hex digits (" + std::to_string(end - hex) + ")");
    return true;
  }
  // The rest of a reference folded over several lines, or one cut off at
  // its head.
  gsize i = start;
  while (i < end && is_hex(text[i])) i++;
  if (i == end && end - start >= 8)
    return fail(column, start + 1, error,
                "hex digits without \"IOR:\" in front: a reference folded over lines must be joined into one");
  if (starts_with(text, start, "IOR")) return fail(column, start + 4, error, "\"IOR\" without its colon");
  // A word and a colon: a prefix, but not one of a reference.
  gsize word = start;
  while (word < end && (g_ascii_isalnum(text[word]) || text[word] == '-' || text[word] == '+' || text[word] == '.')) word++;
  if (word > start && word < end && text[word] == ':') {
    gsize ior = agreeing(text, start, "IOR:"), loc = agreeing(text, start, "corbaloc:");
    std::string prefix = text_escape(reinterpret_cast<const guint8 *>(text.data() + start), MIN(word - start + 1, 24));
    return fail(column, start + MAX(ior, loc) + 1, error,
                "\"" + prefix + "\" is not a prefix of a reference (\"IOR:\" or \"corbaloc:\")");
  }
  *column = start + 1;
  g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_NOT_A_REFERENCE,
                      "not a stringified reference (no \"IOR:\" or \"corbaloc:\" prefix)");
  return false;
}

bool ior_hex_decode(const char *text, gsize n, guint8 *out) {
  auto *hex = reinterpret_cast<const guint8 *>(text);
  // A digit that is not one has the sign bit set: one test at the end
  // stands for one per digit.
  int bad = 0;
  gsize i = 0;
#ifdef __SSE2__
  // Sixteen digits at a time: each a digit or (its case bit set) a letter
  // a-f, by signed compares (an octet above 0x7f is below both ranges);
  // the values of each pair joined into an octet in its 16-bit lane.
  const __m128i case_bit = _mm_set1_epi8(0x20), zero = _mm_set1_epi8('0' - 1), nine = _mm_set1_epi8('9' + 1),
                a = _mm_set1_epi8('a' - 1), f = _mm_set1_epi8('f' + 1), low = _mm_set1_epi16(0xff);
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hex + 2 * i));
    __m128i lower = _mm_or_si128(v, case_bit);
    __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, zero), _mm_cmplt_epi8(v, nine));
    __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, a), _mm_cmplt_epi8(lower, f));
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xffff) return false;
    __m128i value = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(v, _mm_set1_epi8('0'))),
                                 _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    __m128i pair = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, low), 4), _mm_srli_epi16(value, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(pair, pair));
  }
#endif
  for (; i < n; i++) {
    int hi = kHexValue[hex[2 * i]], lo = kHexValue[hex[2 * i + 1]];
    bad |= hi | lo;
    out[i] = guint8(hi << 4 | lo);
  }
  return bad >= 0;
}

GBytes *ior_hex_octets(std::string_view text) {
  gsize start = 0, end = text.size();
  while (start < end && g_ascii_isspace(text[start])) start++;
  while (end > start && g_ascii_isspace(text[end - 1])) end--;
  if (end - start < 6 || (end - start) % 2 || g_ascii_strncasecmp(text.data() + start, "IOR:", 4) != 0) return nullptr;
  gsize n = (end - start - 4) / 2;
  auto *octets = static_cast<guint8 *>(g_malloc(n));
  if (!ior_hex_decode(text.data() + start + 4, n, octets)) {
    g_free(octets);
    return nullptr;
  }
  return g_bytes_new_take(octets, n);
}

GBytes *ior_text_octets(const char *text, GError **error) {
  const char *start = text;
  while (g_ascii_isspace(*start)) start++;
  if (!*start) {
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_EMPTY, "empty input");
    return nullptr;
  }
  char *written = nullptr;
  if (g_ascii_strncasecmp(start, "corbaloc:", 9) == 0) {
    std::string url(start);
    while (!url.empty() && g_ascii_isspace(url.back())) url.pop_back();
    CorbalocAddrs addrs{};
    if (!ior_corbaloc_parse(url.c_str(), &addrs, error)) return nullptr;
    written = corbaloc_to_string(addrs);
    ior_corbaloc_clear(&addrs);
    text = written;
  }
  GBytes *octets = Brenk_string_to_octets(text, error);
  g_free(written);
  return octets;
}

