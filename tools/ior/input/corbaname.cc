#include "input/corbaname.h"

#include <cstring>

#include "common/errors.h"

namespace {

constexpr char kScheme[] = "corbaname:";
constexpr gsize kSchemeLen = sizeof kScheme - 1;

}  // namespace

bool ior_is_corbaname(const char *text) { return g_ascii_strncasecmp(text, kScheme, kSchemeLen) == 0; }

bool ior_corbaname_split(const char *url, std::string *corbaloc, std::string *name, GError **error) {
  if (!ior_is_corbaname(url)) {
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "not a corbaname URL (no \"corbaname:\" prefix)");
    return false;
  }
  const char *rest = url + kSchemeLen;
  const char *hash = strchr(rest, '#');
  std::string loc(rest, hash ? hash : rest + strlen(rest));
  gsize slash = loc.find('/');
  if (slash == 0 || loc.empty()) {
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "a corbaname URL without an address at position %zu",
                kSchemeLen);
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
      g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX,
                  "a '%%' not followed by two hex digits at position %zu", gsize(p - url));
      return false;
    }
    *name += char(g_ascii_xdigit_value(p[1]) * 16 + g_ascii_xdigit_value(p[2]));
    p += 2;
  }
  return true;
}
