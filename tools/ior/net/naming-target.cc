/*
 * Turns an owned NamingTarget into the PingTarget view the connecting code takes, and works out
 * which kinds of address a service's references may not lead to.
 */
#include "net/naming-target.h"

#include <netdb.h>

#include "net/address-kind.h"
#include "net/name-lookup.h"

// The result only borrows: this target and key_view must both outlive it unchanged, since it
// points into their strings and key octets.
PingTarget NamingTarget::ping(IOP_ObjectKey *key_view, guint refuse) const {
  *key_view = {};
  key_view->_length = key_view->_maximum = guint32(key.size());
  key_view->_buffer = const_cast<guint8 *>(key.data());
  PingTarget t{protocol.c_str(), host.c_str(), service.c_str(), version, key_view};
  t.refuse = refuse;
  t.tls = tls;
  return t;
}

guint naming_target_kinds(const NamingTarget &target, gint64 deadline_us) {
  if (target.protocol == "UNIX") return kAddressUnixSocket;
  if (guint kinds = host_literal_kinds(target.host.c_str())) return kinds;
  struct addrinfo hints = {};
  hints.ai_family = target.protocol == "IPv6" ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  struct addrinfo *res = nullptr;
  int rc;
  if (lookup_within(target.host.c_str(), target.service.c_str(), &hints, deadline_us, &res, &rc) !=
      LookupResult::kFound)
    return 0;
  // Only the first address the lookup gives is classed.
  guint kinds = sockaddr_kinds(res->ai_addr);
  freeaddrinfo(res);
  return kinds;
}

guint naming_refused_kinds(guint service_kinds, bool allow_local) {
  if (allow_local) return 0;
  guint refuse = kAddressUnixSocket;
  // A loopback service has only UNIX sockets refused, a link-local one loopback too, and one of
  // kind 0 all three.
  bool here = service_kinds & (kAddressUnixSocket | kAddressLoopback);
  if (!here) refuse |= kAddressLoopback;
  if (!here && !(service_kinds & kAddressLinkLocal)) refuse |= kAddressLinkLocal;
  return refuse;
}

std::string naming_refusal_text(const std::string &refusal) {
  return refusal + ", handed out by a naming service (--allow-local connects)";
}
