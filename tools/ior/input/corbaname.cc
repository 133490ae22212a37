#include "input/corbaname.h"

#include <cstring>

#include "common/errors.h"
#include "input/corbaloc.h"

namespace {

constexpr char kScheme[] = "corbaname:";
constexpr gsize kSchemeLen = sizeof kScheme - 1;

}  // namespace

bool ior_is_corbaname(const char *text) { return g_ascii_strncasecmp(text, kScheme, kSchemeLen) == 0; }

bool ior_corbaname_split(const char *url, std::string *corbaloc, std::string *name, GError **error,
                         gsize *column) {
  gsize unused;
  if (!column) column = &unused;
  *column = 1;
  if (!ior_is_corbaname(url)) {
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "not a corbaname URL (no \"corbaname:\" prefix)");
    return false;
  }
  const char *rest = url + kSchemeLen;
  const char *hash = strchr(rest, '#');
  std::string loc(rest, hash ? hash : rest + strlen(rest));
  gsize slash = loc.find('/');
  if (slash == 0 || loc.empty()) {
    *column = kSchemeLen + 1;
    g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "a corbaname URL without an address");
    return false;
  }
  // The key's escapes are the corbaloc: URL's to undo.
  if (slash == std::string::npos || slash + 1 == loc.size()) loc = loc.substr(0, slash) + "/NameService";
  *corbaloc = "corbaloc:" + loc;
  name->clear();
  for (const char *p = hash ? hash + 1 : ""; *p; p++) {
    if (*p != '%') {
      *name += *p;
      continue;
    }
    if (!g_ascii_isxdigit(p[1]) || !g_ascii_isxdigit(p[2])) {
      *column = gsize(p - url) + 1;
      g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "a '%' not followed by two hex digits");
      return false;
    }
    *name += char(g_ascii_xdigit_value(p[1]) * 16 + g_ascii_xdigit_value(p[2]));
    p += 2;
  }
  return true;
}

bool ior_corbaname_check(const char *url, gsize *column, GError **error) {
  std::string corbaloc, name;
  if (!ior_corbaname_split(url, &corbaloc, &name, error, column)) return false;
  // The corbaloc: URL is the address part behind "corbaname:", which is one
  // octet longer than "corbaloc:": its places are one further on here.
  CorbalocAddrs addrs{};
  gsize at = 0;
  if (!ior_corbaloc_parse_at(corbaloc.c_str(), &addrs, &at, error)) {
    *column = at + 1;
    return false;
  }
  ior_corbaloc_clear(&addrs);
  return true;
}
