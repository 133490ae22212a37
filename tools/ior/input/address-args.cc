#include "input/address-args.h"

#include <cerrno>

#include <arpa/inet.h>

#include "common/errors.h"
#include "common/text-escape.h"

namespace {

// Why h is no DNS name, "" when it is one: labels of letters, digits and
// hyphens (neither first nor last), at most 63 octets each, 253 in all.
std::string not_a_dns_name(const std::string &h) {
  if (h.size() > 253) return "a host name is at most 253 octets long, this is " + std::to_string(h.size());
  gsize label = 0;
  char prev = '.';
  for (gsize i = 0; i < h.size(); i++) {
    const char c = h[i];
    const gsize at = i + 1;  // counted in octets from 1
    if (c == '.') {
      if (label == 0)
        return "an empty label at character " + std::to_string(at) + " (a host name has no '..' and no leading dot)";
      if (prev == '-') return "a label ends with '-' at character " + std::to_string(at - 1);
      label = 0;
    } else if (g_ascii_isalnum(c) || c == '-') {
      if (label == 0 && c == '-') return "a label begins with '-' at character " + std::to_string(at);
      if (++label > 63) return "a label is longer than 63 octets at character " + std::to_string(at);
    } else {
      // The whole character, where it is one in UTF-8.
      const char *p = h.c_str() + i;
      gsize n = 1;
      if (guint8(c) >= 0x80 && g_utf8_get_char_validated(p, gssize(h.size() - i)) < 0x110000)
        n = gsize(g_utf8_next_char(p) - p);
      return "character " + std::to_string(at) + " ('" + text_escape(h.substr(i, n).c_str()) +
             "') is not allowed: a host name holds letters, digits, hyphens and dots only";
    }
    prev = c;
  }
  // A trailing dot names the root.
  if (prev == '-') return "it ends with '-'";
  // A name of digits and dots alone is an address that did not parse.
  if (h.find_first_not_of("0123456789.") == std::string::npos) return "digits and dots that are no IPv4 address";
  return "";
}

}  // namespace

gboolean parse_host_arg(const char *text, std::string *out, GError **error) {
  std::string h = text ? text : "";
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) {
    g_set_error_literal(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX, "the host is empty");
    return FALSE;
  }
  guint8 addr[16];
  if (inet_pton(AF_INET, h.c_str(), addr) == 1 || inet_pton(AF_INET6, h.c_str(), addr) == 1) {
    *out = h;
    return TRUE;
  }
  std::string why;
  if (h.find(':') != std::string::npos && h.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos)
    why = "hex digits, ':' and dots that are no IPv6 address";
  else if (h.front() == '[')
    why = "a '[' without its closing ']'";
  else
    why = not_a_dns_name(h);
  if (why.empty()) {
    *out = h;
    return TRUE;
  }
  g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_SYNTAX,
              "'%s' is not a host name, an IPv4 or an IPv6 address: %s", text_escape(h.c_str()).c_str(), why.c_str());
  return FALSE;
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
