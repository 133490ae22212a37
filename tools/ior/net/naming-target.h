/* Where a naming call or a ping goes when the reference came off the
 * network: the addresses a reference names, owned, and the kinds of
 * address (net/address-kind.h) the place of the service that handed the
 * reference out allows the tool to connect to. */
#ifndef IOR_NET_NAMING_TARGET_H
#define IOR_NET_NAMING_TARGET_H

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

#include "net/ping.h"

struct NamingTarget {
  std::string protocol, host, service;  // as PingTarget has them
  GIOP_VersionIndex version = GIOP_1_2;
  std::vector<guint8> key;
  std::string where;  // "host:port" or "unix:PATH", escaped, for messages
  // Set: a secure address, called over TLS with this client.
  TlsClient *tls = nullptr;
  // A PingTarget over this one, refusing the kinds of address given;
  // key_view is the room for its key.
  PingTarget ping(IOP_ObjectKey *key_view, guint refuse = 0) const;
};

// The addresses of a reference off the wire, in the order a client tries
// them, read by the layers above (the module's reader). Empty, with *why
// set, when there is none the tool can call.
using TargetsFn = std::function<std::vector<NamingTarget>(GBytes *reference, std::string *why)>;

// The kinds of address of the service at the target (of its first
// address, its name looked up by the deadline); 0 for one elsewhere, or a
// name that does not resolve in time.
guint naming_target_kinds(const NamingTarget &target, gint64 deadline_us);

// The kinds of address that a reference a service of service_kinds hands
// out may not lead to: a UNIX-domain socket always; a loopback address
// unless the service is on this machine; a link-local one unless the
// service is on this machine or its link. None with allow_local.
guint naming_refused_kinds(guint service_kinds, bool allow_local);

// What the tool says of an address it did not connect to for a reference
// a naming service handed out: the refusal, and how to lift it.
std::string naming_refusal_text(const std::string &refusal);

#endif
