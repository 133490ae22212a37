/* The endpoints a client of a reference connects to, for ping and the
 * naming sweep: each profile this module can connect through, in wire
 * order, with the key that profile carries; behind an IIOP profile, the
 * UNIX-domain socket omniORB names in it, then its alternate addresses. */
#ifndef IOR_COMMANDS_PING_TARGET_H
#define IOR_COMMANDS_PING_TARGET_H

#include <string>
#include <vector>

#include "net/address-kind.h"
#include "net/ping.h"
#include "ref/decoded.h"

struct RefTarget {
  std::string protocol, host, service;
  GIOP_VersionIndex version = GIOP_1_2;
  // The key of the profile the address came from (the reference's key for
  // a profile that carries none); points into the reference.
  IOP_ObjectKey key{};
  std::string where;   // "host:port" or "unix:PATH", escaped
  std::string source;  // where the address is in the reference: "profiles[0]",
                       // "profiles[0].components[2]" (the UNIX socket or an alternate address)
  bool omniorb_socket = false;  // a socket path from TAG_OMNIORB_UNIX_TRANS
  bool tls = false;             // a secure address: the SSL component's port on the profile's host
  // The kinds of address (net/address-kind.h) it is known to be before it
  // is looked up: kAddressUnixSocket for a socket, those of an address
  // literal; 0 for a host name, whose kinds only its lookup tells (a
  // caller that refuses some sets PingTarget::refuse too).
  guint kinds = 0;
  PingTarget target() const { return {protocol.c_str(), host.c_str(), service.c_str(), version, &key}; }
};

// Which addresses a command tries: those a command without TLS can use
// (kNone), the plain ones only (--tls never), the plain and the secure
// ones in wire order (auto), the secure ones only (only).
enum class TlsMode { kNone, kNever, kAuto, kOnly };

// Every address of the reference that ping can connect to, each once (a
// later profile naming an address already listed adds nothing). Within a
// profile: its own address, the secure addresses of its SSL components
// in their order, omniORB's socket, its alternate addresses. Empty, with
// *why set (escaped), when there is none: no profile can be connected
// through, the first that can names a protocol ping does not speak (TCP,
// UNIX), or its port is 0 and it names no socket (nor, as the mode has
// it, a secure address).
std::vector<RefTarget> ref_targets(const DecodedRef &ref, std::string *why, TlsMode mode = TlsMode::kNone);

#endif
