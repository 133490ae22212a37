/* Where a naming call or a ping goes when the reference came off the
 * network: the addresses a reference names, owned, and the one address of
 * them that the place of the service allows the tool to connect to. */
#ifndef IOR_NET_NAMING_TARGET_H
#define IOR_NET_NAMING_TARGET_H

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

#include "common/address-scope.h"
#include "net/ping.h"

struct NamingTarget {
  std::string protocol, host, service;  // as PingTarget has them
  GIOP_VersionIndex version = GIOP_1_2;
  std::vector<guint8> key;
  std::string where;  // "host:port" or "unix:PATH", escaped, for messages
  // A PingTarget over this one; key_view is the room for its key.
  PingTarget ping(IOP_ObjectKey *key_view) const;
};

// The addresses of a reference off the wire, in the order a client tries
// them, read by the layers above (the module's reader). Empty, with *why
// set, when there is none the tool can call.
using TargetsFn = std::function<std::vector<NamingTarget>(GBytes *reference, std::string *why)>;

// Whom the tool connects to on behalf of a reference the network handed
// out: as far from the user's machine as the service that handed it out
// (see address_scope_allowed), or anywhere with allow_local.
struct ReachPolicy {
  bool allow_local = false;
  AddressScope service = AddressScope::kElsewhere;
};

// The scope of the service at target: of its first address (looked up by
// the deadline). kElsewhere when its name does not resolve in time.
AddressScope naming_target_scope(const NamingTarget &target, gint64 deadline_us);

// The target pinned to the first of its addresses that the policy allows:
// a host name is looked up (by the deadline) and replaced by that numeric
// address, so that what is connected to is what was checked. TRUE with the
// target unchanged when the name does not resolve (the connect says why).
// FALSE with *why set ("a loopback address (127.0.0.1) handed out by a
// service elsewhere: not connected to without --allow-local") when the
// policy allows none of its addresses.
bool naming_target_pin(NamingTarget *target, const ReachPolicy &policy, gint64 deadline_us, std::string *why);

// The first of the targets that pins (the refusal of the first that does
// not, when none does), into *out.
bool naming_targets_pick(const std::vector<NamingTarget> &targets, const ReachPolicy &policy, gint64 deadline_us,
                         NamingTarget *out, std::string *why);

#endif
