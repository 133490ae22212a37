/*
 * Parses corbaloc URLs into addresses and an object key, and writes a key back in its escaped
 * form. ior_corbaloc_parse_at cuts what follows the scheme at the first '/', gives each
 * comma-separated piece before it to Parser::address and the rest to Parser::key, and fills *out
 * only when everything has parsed. Each host is allocated on the way: a failure frees those
 * gathered so far, a success hands them to *out, where ior_corbaloc_clear frees them.
 */
#include "input/corbaloc.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/text-escape.h"

G_DEFINE_QUARK(ior-corbaloc-error-quark, ior_corbaloc_error)

namespace {

constexpr char kScheme[] = "corbaloc:";
constexpr gsize kSchemeLen = sizeof kScheme - 1;

struct Parser {
  const char *url;
  gsize *column;
  GError **error;

  // p must point into url, as the column is its distance from the start, counted from 1. The false
  // returned lets a caller fail in one statement.
  bool fail(IorCorbalocError code, const char *p, const char *what) {
    if (column) *column = gsize(p - url) + 1;
    g_set_error_literal(error, IOR_CORBALOC_ERROR, code, what);
    return false;
  }

  // One address: [iiop]:[MAJOR.MINOR@]HOST[:PORT], from p to end.
  bool address(const char *p, const char *end, CorbalocAddr *out) {
    const char *colon = static_cast<const char *>(memchr(p, ':', end - p));
    if (!colon) return fail(IOR_CORBALOC_ERROR_PROTOCOL, p, "an address without a protocol (expected \"iiop:\" or \":\")");
    std::string proto(p, colon);
    // An empty protocol, as in ":host", stands for iiop.
    if (!proto.empty() && g_ascii_strcasecmp(proto.c_str(), "iiop") != 0) {
      std::string what = "unsupported protocol " + text_quoted(proto + ":") + " (only iiop: addresses name an endpoint)";
      return fail(IOR_CORBALOC_ERROR_PROTOCOL, p, what.c_str());
    }
    p = colon + 1;

    out->major = 1;
    out->minor = 0;
    const char *at = static_cast<const char *>(memchr(p, '@', end - p));
    if (at) {
      const char *q = p;
      guint major = 0, minor = 0;
      bool ok = q < at && g_ascii_isdigit(*q);
      // Held at 1000 so that a long run of digits cannot wrap round to a supported number; 1000 is
      // itself refused below.
      for (; ok && q < at && g_ascii_isdigit(*q); q++) major = MIN(major * 10 + guint(*q - '0'), 1000u);
      ok = ok && q < at && *q == '.';
      q++;
      ok = ok && q < at && g_ascii_isdigit(*q);
      for (; ok && q < at && g_ascii_isdigit(*q); q++) minor = MIN(minor * 10 + guint(*q - '0'), 1000u);
      // q must have come exactly to the '@', so "1.2x@" is malformed too.
      if (!ok || q != at) return fail(IOR_CORBALOC_ERROR_VERSION, p, "malformed version (expected MAJOR.MINOR@)");
      if (major != 1 || minor > 2) return fail(IOR_CORBALOC_ERROR_VERSION, p, "unsupported IIOP version (1.0, 1.1 or 1.2)");
      out->major = guint8(major);
      out->minor = guint8(minor);
      p = at + 1;
    }

    const char *host_end;
    if (p < end && *p == '[') {
      // The colons inside the brackets belong to the address, so the port is looked for only after
      // the ']'.
      const char *close = static_cast<const char *>(memchr(p, ']', end - p));
      if (!close) return fail(IOR_CORBALOC_ERROR_HOST, p, "an IPv6 address without its closing ']'");
      // Checks the characters only, not that they form an address.
      for (const char *q = p + 1; q < close; q++)
        if (!g_ascii_isxdigit(*q) && *q != ':' && *q != '.')
          return fail(IOR_CORBALOC_ERROR_HOST, q, "a character that has no place in an IPv6 address");
      if (close == p + 1) return fail(IOR_CORBALOC_ERROR_HOST, p, "an empty IPv6 address");
      out->host = g_strndup(p + 1, close - p - 1);
      host_end = close + 1;
      if (host_end < end && *host_end != ':') {
        // The caller adds an address to its list only on success, so clear_addrs would not find
        // this host; the port errors below free it for the same reason.
        g_clear_pointer(&out->host, g_free);
        return fail(IOR_CORBALOC_ERROR_HOST, host_end, "unexpected character after an IPv6 address");
      }
    } else {
      host_end = static_cast<const char *>(memchr(p, ':', end - p));
      if (!host_end) host_end = end;
      if (host_end == p) return fail(IOR_CORBALOC_ERROR_HOST, p, "an empty host");
      for (const char *q = p; q < host_end; q++)
        if (!g_ascii_isalnum(*q) && *q != '-' && *q != '.' && *q != '_')
          return fail(IOR_CORBALOC_ERROR_HOST, q, "a character that has no place in a host name");
      out->host = g_strndup(p, host_end - p);
    }

    out->port = IOR_CORBALOC_DEFAULT_PORT;
    if (host_end < end) {
      const char *q = host_end + 1;
      guint port = 0;
      if (q == end) {
        g_clear_pointer(&out->host, g_free);
        return fail(IOR_CORBALOC_ERROR_PORT, q, "an empty port");
      }
      for (; q < end; q++) {
        // Tested at each digit, so port never passes 655359 and cannot overflow: 65536 is refused
        // at its last digit. 0 is accepted.
        if (!g_ascii_isdigit(*q) || (port = port * 10 + guint(*q - '0')) > 65535) {
          g_clear_pointer(&out->host, g_free);
          return fail(IOR_CORBALOC_ERROR_PORT, host_end + 1, "a port that is not a number from 0 to 65535");
        }
      }
      out->port = guint16(port);
    }
    return true;
  }

  bool key(const char *p, std::string *out) {
    for (; *p; p++) {
      if (*p != '%') {
        *out += *p;
        continue;
      }
      // Relies on the closing NUL: for "%4" at the end, p[2] is the NUL, which is no hex digit,
      // and for a lone '%' p[2] is not read. "%2F" gives 2 << 4 | 15 = 47, a '/', and "%00" puts a
      // NUL in the key, so its length must travel with it.
      if (!g_ascii_isxdigit(p[1]) || !g_ascii_isxdigit(p[2]))
        return fail(IOR_CORBALOC_ERROR_ESCAPE, p, "'%' not followed by two hex digits");
      *out += char(g_ascii_xdigit_value(p[1]) << 4 | g_ascii_xdigit_value(p[2]));
      p += 2;
    }
    return true;
  }
};

void clear_addrs(std::vector<CorbalocAddr> &addrs) {
  // The hosts are plain pointers that the vector does not free.
  for (CorbalocAddr &a : addrs) g_free(a.host);
  addrs.clear();
}

}  // namespace

gboolean ior_corbaloc_parse(const char *url, CorbalocAddrs *out, GError **error) {
  return ior_corbaloc_parse_at(url, out, nullptr, error);
}

gboolean ior_corbaloc_parse_at(const char *url, CorbalocAddrs *out, gsize *column, GError **error) {
  Parser parser{url, column, error};
  // url must not be null; *column is written only on failure.
  if (strlen(url) < kSchemeLen || g_ascii_strncasecmp(url, kScheme, kSchemeLen) != 0)
    return parser.fail(IOR_CORBALOC_ERROR_NOT_CORBALOC, url, "not a corbaloc URL (no \"corbaloc:\" prefix)");
  const char *list = url + kSchemeLen;
  // Later slashes belong to the key; without any slash the key is empty.
  const char *slash = strchr(list, '/');
  const char *list_end = slash ? slash : list + strlen(list);

  std::vector<CorbalocAddr> addrs;
  // Runs at least once, and address refuses an empty piece, so "corbaloc:" and a trailing comma
  // fail and a success has at least one address.
  for (const char *p = list;;) {
    const char *comma = static_cast<const char *>(memchr(p, ',', list_end - p));
    const char *end = comma ? comma : list_end;
    CorbalocAddr addr{};
    if (!parser.address(p, end, &addr)) {
      clear_addrs(addrs);
      return FALSE;
    }
    addrs.push_back(addr);
    if (!comma) break;
    p = comma + 1;
  }

  std::string key;
  if (slash && !parser.key(slash + 1, &key)) {
    clear_addrs(addrs);
    return FALSE;
  }

  out->n_addrs = guint(addrs.size());
  out->addrs = g_new(CorbalocAddr, addrs.size());
  // The flat copy passes the host pointers on to *out, so clear_addrs must not run after it.
  memcpy(out->addrs, addrs.data(), addrs.size() * sizeof(CorbalocAddr));
  out->key_len = key.size();
  // The copy has no closing NUL; an empty key is null with length 0.
  out->key = key.empty() ? nullptr : static_cast<guint8 *>(g_memdup2(key.data(), key.size()));
  return TRUE;
}

void ior_corbaloc_clear(CorbalocAddrs *addrs) {
  for (guint i = 0; i < addrs->n_addrs; i++) g_free(addrs->addrs[i].host);
  // Pointers and counts are reset, so clearing twice does no harm.
  g_clear_pointer(&addrs->addrs, g_free);
  g_clear_pointer(&addrs->key, g_free);
  addrs->n_addrs = 0;
  addrs->key_len = 0;
}

char *ior_corbaloc_escape_key(const guint8 *key, gsize len) {
  // The unreserved characters of URLs, and the few reserved ones that a key
  // string may hold as they are.
  static const char kPlain[] = ";/:?@&=+$,-_.!~*'()";
  static const char kHex[] = "0123456789ABCDEF";
  GString *out = g_string_sized_new(len);
  for (gsize i = 0; i < len; i++) {
    guint8 c = key[i];
    // strchr also finds the closing NUL of kPlain, so a zero octet is ruled out first and becomes
    // "%00". '%' is not in the list, so "a%b" becomes "a%25b", which Parser::key turns back.
    if (c < 0x80 && (g_ascii_isalnum(c) || (c && strchr(kPlain, c)))) {
      g_string_append_c(out, char(c));
    } else {
      g_string_append_c(out, '%');
      g_string_append_c(out, kHex[c >> 4]);
      g_string_append_c(out, kHex[c & 15]);
    }
  }
  // The caller owns the string and frees it with g_free.
  return g_string_free(out, FALSE);
}
