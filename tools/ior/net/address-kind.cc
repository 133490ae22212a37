#include "net/address-kind.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "common/ipv4-text.h"

namespace {

guint ipv4_kinds(guint32 host_order) {
  // 0.0.0.0 reaches this host as 127.0.0.1 does.
  if (host_order >> 24 == 127 || host_order == 0) return kAddressLoopback;
  if ((host_order >> 16) == 0xa9fe) return kAddressLinkLocal;
  return 0;
}

guint ipv6_kinds(const struct in6_addr &a) {
  if (IN6_IS_ADDR_V4MAPPED(&a)) {
    guint32 v4;
    memcpy(&v4, a.s6_addr + 12, 4);
    return ipv4_kinds(ntohl(v4));
  }
  if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a)) return kAddressLoopback;
  if (IN6_IS_ADDR_LINKLOCAL(&a)) return kAddressLinkLocal;
  return 0;
}

}  // namespace

guint sockaddr_kinds(const struct sockaddr *addr) {
  switch (addr->sa_family) {
    case AF_UNIX:
      return kAddressUnixSocket;
    case AF_INET:
      return ipv4_kinds(ntohl(reinterpret_cast<const struct sockaddr_in *>(addr)->sin_addr.s_addr));
    case AF_INET6:
      return ipv6_kinds(reinterpret_cast<const struct sockaddr_in6 *>(addr)->sin6_addr);
    default:
      return 0;
  }
}

guint host_literal_kinds(const char *host) {
  guint8 v4[4];
  struct in6_addr v6;
  // The legacy spellings too, read as the resolver reads them.
  if (ipv4_from_text(host, v4)) {
    guint32 network_order;
    memcpy(&network_order, v4, 4);
    return ipv4_kinds(ntohl(network_order));
  }
  if (inet_pton(AF_INET6, host, &v6) == 1) return ipv6_kinds(v6);
  return 0;
}

const char *address_kind_text(guint kinds) {
  if (kinds & kAddressUnixSocket) return "a UNIX-domain socket";
  if (kinds & kAddressLoopback) return "a loopback address";
  if (kinds & kAddressLinkLocal) return "a link-local address";
  return "an address";
}

std::string sockaddr_text(const struct sockaddr *addr) {
  char buf[INET6_ADDRSTRLEN] = "";
  if (addr->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const struct sockaddr_in *>(addr)->sin_addr, buf, sizeof buf);
  else if (addr->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const struct sockaddr_in6 *>(addr)->sin6_addr, buf, sizeof buf);
  return buf;
}
