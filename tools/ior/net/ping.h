/* One LocateRequest to the endpoint of a profile, bounded by one timeout
 * from the name lookup to the whole reply. */
#ifndef IOR_PING_H
#define IOR_PING_H

#include <string>
#include <unordered_set>

#include <glib.h>

#include "net/giop-locate.h"
#include "net/name-lookup.h"
#include "net/tls-client.h"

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
  // Set: the address speaks TLS, and the request goes inside a session
  // this client opens (an address tried as TLS and plainly is two tries).
  TlsClient *tls = nullptr;
};

struct PingResult {
  LocateReply reply;
  double round_trip_ms;  // from sending the request to the whole reply
  std::string address;   // the numeric address connected to, or the socket path
  double connect_ms = -1;  // the TCP connect; -1 when none came about
  TlsReport tls;           // what a TLS address showed, whatever came of it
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
// g_get_monotonic_time. A link is the connected socket and, for a secure
// address (PingTarget::tls), the TLS session over it.
struct NetLink {
  int fd = -1;
  TlsSession *tls = nullptr;
};
// Connects and, for a secure address, shakes hands. FALSE with error set
// (a TLS failure naming the address). out (may be NULL) gets the numeric
// address connected to, the connect time and what a TLS server showed.
gboolean ior_net_open(const PingTarget *target, gint64 deadline_us, NetLink *link, PingResult *out, GError **error);
gboolean ior_net_send(const NetLink &link, const guint8 *data, gsize len, gint64 deadline_us);
// Sets error for a send that failed (what TLS says of it, where it says); FALSE.
gboolean ior_net_send_failed(const NetLink &link, GError **error);
// 0: read; -1: the deadline passed; -2: closed or failed.
int ior_net_recv(const NetLink &link, guint8 *data, gsize len, gint64 deadline_us);
// Sets error for a receive that failed (rc of ior_net_recv) within
// timeout_s: of a reply's header (what TLS says of it, where it says; a
// close followed by hint), or of the rest of the reply; FALSE.
gboolean ior_net_recv_failed(const NetLink &link, int rc, bool header, double timeout_s, const char *hint,
                             GError **error);
void ior_net_close(NetLink *link);
// Waits for fd to be ready for the poll events; FALSE once the deadline passed.
bool ior_net_wait(int fd, short events, gint64 deadline_us);

#endif
