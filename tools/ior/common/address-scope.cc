/*
 * Places a socket address in a scope by its family and leading bits, and decides from two scopes
 * whether a connection may be made. The decision compares enum values, so it depends on their
 * declared order.
 */
#include "common/address-scope.h"

#include <netinet/in.h>

#include <cstring>

namespace {

AddressScope ipv4_scope(guint32 host_order) {
  if ((host_order >> 24) == 127 || host_order == 0) return AddressScope::kLoopback;
  if ((host_order >> 16) == 0xa9fe) return AddressScope::kLinkLocal;
  return AddressScope::kElsewhere;
}

}  // namespace

AddressScope address_scope(const struct sockaddr *address) {
  switch (address->sa_family) {
    case AF_UNIX:
      return AddressScope::kLocalSocket;
    case AF_INET:
      return ipv4_scope(ntohl(reinterpret_cast<const struct sockaddr_in *>(address)->sin_addr.s_addr));
    case AF_INET6: {
      const struct in6_addr &a = reinterpret_cast<const struct sockaddr_in6 *>(address)->sin6_addr;
      if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a)) return AddressScope::kLoopback;
      if (IN6_IS_ADDR_LINKLOCAL(&a)) return AddressScope::kLinkLocal;
      if (IN6_IS_ADDR_V4MAPPED(&a) || IN6_IS_ADDR_V4COMPAT(&a)) {
        guint32 v4;
        memcpy(&v4, a.s6_addr + 12, 4);
        return ipv4_scope(ntohl(v4));
      }
      return AddressScope::kElsewhere;
    }
    default:
      return AddressScope::kElsewhere;
  }
}

const char *address_scope_text(AddressScope scope) {
  switch (scope) {
    case AddressScope::kLocalSocket:
      return "a UNIX socket";
    case AddressScope::kLoopback:
      return "a loopback address";
    case AddressScope::kLinkLocal:
      return "a link-local address";
    case AddressScope::kElsewhere:
      break;
  }
  return "an address";
}

bool address_scope_allowed(AddressScope target, AddressScope service) {
  if (target == AddressScope::kElsewhere) return true;
  // Has to come before the comparison, which would accept a service that is itself on a UNIX
  // socket.
  if (target == AddressScope::kLocalSocket) return false;
  // A loopback target (2) is refused to a link-local service (1); the reverse passes.
  return service >= target;
}
