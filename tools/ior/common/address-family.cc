#include "common/address-family.h"

#include <cstring>

#include <arpa/inet.h>

#include <glib.h>

int address_family(const char *host) {
  if (!host) return 0;
  // An IPv6 address has a colon, an IPv4 one none: one parse, not two.
  unsigned char a[16];
  if (strchr(host, ':')) return inet_pton(AF_INET6, host, a) == 1 ? 6 : 0;
  // An IPv4 address starts with a digit; most hosts are names, told at
  // once.
  if (!g_ascii_isdigit(host[0])) return 0;
  return inet_pton(AF_INET, host, a) == 1 ? 4 : 0;
}
