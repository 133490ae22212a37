/* The endpoints a client of a reference connects to, for ping and the
 * naming sweep: each profile this module can connect through, in wire
 * order, then that profile's alternate addresses. */
#ifndef IOR_COMMANDS_PING_TARGET_H
#define IOR_COMMANDS_PING_TARGET_H

#include <string>
#include <vector>

#include "net/ping.h"
#include "ref/decoded.h"

struct RefTarget {
  std::string protocol, host, service;
  GIOP_VersionIndex version = GIOP_1_2;
  IOP_ObjectKey key{};  // points into the reference it was taken from
  std::string where;    // "host:port" or "unix:PATH", escaped
  PingTarget target() const { return {protocol.c_str(), host.c_str(), service.c_str(), version, &key}; }
};

// Every address of the reference that ping can connect to. Empty, with
// *why set (escaped), when there is none: no profile can be connected
// through, or the first that can names a protocol ping does not speak
// (TCP, UNIX).
std::vector<RefTarget> ref_targets(const DecodedRef &ref, std::string *why);

// The first of them; FALSE with *why set when there is none.
bool ref_target(const DecodedRef &ref, RefTarget *out, std::string *why);

#endif
