#include "common/address-family.h"

#include <arpa/inet.h>

int address_family(const char *host) {
  unsigned char a[16];
  if (host && inet_pton(AF_INET, host, a) == 1) return 4;
  if (host && inet_pton(AF_INET6, host, a) == 1) return 6;
  return 0;
}
