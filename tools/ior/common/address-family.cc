#include "common/address-family.h"

#include <cstring>

#include <arpa/inet.h>

int address_family(const char *host) {
  if (!host) return 0;
  // An IPv6 address has a colon, an IPv4 one none: one parse, not two.
  unsigned char a[16];
  if (strchr(host, ':')) return inet_pton(AF_INET6, host, a) == 1 ? 6 : 0;
  return inet_pton(AF_INET, host, a) == 1 ? 4 : 0;
}
