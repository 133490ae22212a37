/* One LocateRequest to the endpoint of a profile, bounded by one timeout
 * from the name lookup to the whole reply. */
#ifndef IOR_PING_H
#define IOR_PING_H

#include <glib.h>

#include "net/giop-locate.h"
#include "net/name-lookup.h"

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

// Looks the host up, connects, sends one LocateRequest and reads one reply,
// within timeout_s in all. Never retries. FALSE with error set on a name
// that does not resolve, a refused connection, a timeout, or a reply that
// is not a GIOP LocateReply. resolve looks the host up (tests pass a
// stand-in).
gboolean ior_ping(const PingTarget *target, double timeout_s, PingResult *out, GError **error,
                  ResolveFn resolve = getaddrinfo);

// The steps of ior_ping, for the network part's other exchanges (the
// naming sweep's calls); each ends by the deadline, in microseconds of
// g_get_monotonic_time. A connected socket, or -1 with error set.
int ior_net_connect(const PingTarget *target, gint64 deadline_us, GError **error);
gboolean ior_net_send(int fd, const guint8 *data, gsize len, gint64 deadline_us);
// 0: read; -1: the deadline passed; -2: closed or failed.
int ior_net_recv(int fd, guint8 *data, gsize len, gint64 deadline_us);

#endif
