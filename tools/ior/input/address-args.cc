#include "input/address-args.h"

#include <cerrno>

#include <arpa/inet.h>

#include "common/errors.h"
#include "common/text-escape.h"

namespace {

bool dns_name(const std::string &h) {
  if (h.empty() || h.size() > 253) return false;
  gsize label = 0;
  char prev = '.';
  for (char c : h) {
    if (c == '.') {
      if (label == 0 || prev == '-') return false;
      label = 0;
    } else if (g_ascii_isalnum(c) || c == '-') {
      if (label == 0 && c == '-') return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    prev = c;
  }
  // A trailing dot names the root; a name of digits and dots alone is an
  // address that did not parse.
  if (prev == '-') return false;
  return h.find_first_not_of("0123456789.") != std::string::npos;
}

}  // namespace

gboolean parse_host_arg(const char *text, std::string *out, GError **error) {
  std::string h = text ? text : "";
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  guint8 addr[16];
  bool ok = !h.empty() && (inet_pton(AF_INET, h.c_str(), addr) == 1 || inet_pton(AF_INET6, h.c_str(), addr) == 1 ||
                           dns_name(h));
  if (!ok) {
    if (h.empty())
      g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "the host is empty");
    else
      g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX,
                  "'%s' is not a host name, an IPv4 or an IPv6 address", text_escape(h.c_str()).c_str());
    return FALSE;
  }
  *out = h;
  return TRUE;
}

gboolean parse_port_arg(const char *text, int *out, GError **error) {
  char *end = nullptr;
  errno = 0;
  guint64 v = text && g_ascii_isdigit(*text) ? g_ascii_strtoull(text, &end, 10) : 0;
  if (!end || *end || errno || v < 1 || v > 65535) {
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "port '%s' is not a number in 1..65535",
                text_escape(text).c_str());
    return FALSE;
  }
  *out = int(v);
  return TRUE;
}
