/* One LocateRequest to the endpoint of a profile, bounded by a timeout. */
#ifndef IOR_PING_H
#define IOR_PING_H

#include <glib.h>

#include "net/giop-locate.h"

struct PingTarget {
  const char *protocol;  // "IPv4", "IPv6" or "UNIX", as the connection info names it
  const char *host;      // unused for "UNIX"
  const char *service;   // port, or socket path for "UNIX"
  GIOP_VersionIndex version;
  const IOP_ObjectKey *key;
};

struct PingResult {
  LocateReply reply;
  double round_trip_ms;  // from sending the request to the whole reply
};

// Connects, sends one LocateRequest, reads one reply, within timeout_s in
// all. Never retries. FALSE with error set on a refused connection, a
// timeout, or a reply that is not a GIOP LocateReply.
gboolean ior_ping(const PingTarget *target, double timeout_s, PingResult *out, GError **error);

#endif
