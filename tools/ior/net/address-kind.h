/* Kinds of address that reach this machine or its link rather than the
 * network: a UNIX-domain socket, a loopback address, a link-local one.
 * A caller that connects where a reference from elsewhere points can
 * refuse them (PingTarget::refuse), or leave out targets known to be of
 * them before it connects (RefTarget::kinds). */
#ifndef IOR_NET_ADDRESS_KIND_H
#define IOR_NET_ADDRESS_KIND_H

#include <string>

#include <sys/socket.h>

#include <glib.h>

enum AddressKind : guint {
  kAddressUnixSocket = 1u << 0,
  kAddressLoopback = 1u << 1,   // 127.0.0.0/8, 0.0.0.0 (this host), ::1, ::
  kAddressLinkLocal = 1u << 2,  // 169.254.0.0/16, fe80::/10
};
inline constexpr guint kAddressLocal = kAddressUnixSocket | kAddressLoopback | kAddressLinkLocal;

// The kinds of a socket address (IPv4-mapped IPv6 ones as their IPv4
// address); 0 for one that is none of them.
guint sockaddr_kinds(const struct sockaddr *addr);

// The kinds of an address literal as a resolver reads it, legacy IPv4
// spellings too ("127.1", "2130706433", "0x7f.1"); 0 for a name, whose
// kinds are known only once it resolves.
guint host_literal_kinds(const char *host);

// "a loopback address", "a link-local address", "a UNIX-domain socket".
const char *address_kind_text(guint kinds);

// The numeric text of an IPv4 or IPv6 socket address ("127.0.0.1", "::1").
std::string sockaddr_text(const struct sockaddr *addr);

#endif
