/* One LocateRequest to the endpoint of a profile, bounded by one timeout
 * from the name lookup to the whole reply. */
#ifndef IOR_PING_H
#define IOR_PING_H

#include <string>
#include <unordered_set>

#include <glib.h>

#include "net/giop-locate.h"
#include "net/name-lookup.h"

struct PingTarget {
  const char *protocol;  // "IPv4", "IPv6" or "UNIX", as the connection info names it
  const char *host;      // unused for "UNIX"
  const char *service;   // port, or socket path for "UNIX"
  GIOP_VersionIndex version;
  const IOP_ObjectKey *key;
  // Kinds of address (net/address-kind.h) not to connect to, whatever the
  // host resolves to: such an address fails with IOR_GIOP_ERROR_REFUSED.
  guint refuse = 0;
  // The addresses tried already for one reference ("127.0.0.1 2809",
  // "unix:/path"): each is tried once; one met again is passed over, and a
  // target with no address left fails with IOR_GIOP_ERROR_TRIED. NULL:
  // every address is tried.
  std::unordered_set<std::string> *tried = nullptr;
};

struct PingResult {
  LocateReply reply;
  double round_trip_ms;  // from sending the request to the whole reply
  std::string address;   // the numeric address connected to, or the socket path
};

// Looks the host up, connects (to the first of its addresses that accepts), sends one LocateRequest and reads one reply,
// within timeout_s in all. Never retries. FALSE with error set on a name
// that does not resolve, a refused connection, a timeout, or a reply that
// is not a GIOP LocateReply. resolve looks the host up (tests pass a
// stand-in).
gboolean ior_ping(const PingTarget *target, double timeout_s, PingResult *out, GError **error,
                  ResolveFn resolve = getaddrinfo);

// The steps of ior_ping, for the network part's other exchanges (the
// naming sweep's calls); each ends by the deadline, in microseconds of
// g_get_monotonic_time. A connected socket, or -1 with error set.
// *address (may be NULL) is the numeric address connected to.
int ior_net_connect(const PingTarget *target, gint64 deadline_us, GError **error, std::string *address = nullptr);
gboolean ior_net_send(int fd, const guint8 *data, gsize len, gint64 deadline_us);
// 0: read; -1: the deadline passed; -2: closed or failed.
int ior_net_recv(int fd, guint8 *data, gsize len, gint64 deadline_us);

#endif
