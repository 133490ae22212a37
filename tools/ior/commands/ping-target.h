/* The endpoint a client of a reference connects to: the first profile the
 * ORB itself would connect through, for ping and the naming sweep. */
#ifndef IOR_COMMANDS_PING_TARGET_H
#define IOR_COMMANDS_PING_TARGET_H

#include <string>

#include "net/ping.h"
#include "ref/decoded.h"

struct RefTarget {
  std::string protocol, host, service;
  GIOP_VersionIndex version = GIOP_1_2;
  IOP_ObjectKey key{};  // points into the reference it was taken from
  std::string where;    // "host:port" or "unix:PATH", escaped
  PingTarget target() const { return {protocol.c_str(), host.c_str(), service.c_str(), version, &key}; }
};

// FALSE with *why set (escaped) when no profile can be connected through
// or its protocol is none that ping speaks (TCP, UNIX).
bool ref_target(const DecodedRef &ref, RefTarget *out, std::string *why);

#endif
