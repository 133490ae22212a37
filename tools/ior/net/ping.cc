/*
 * Opens a stream connection to a target, over TCP or a UNIX-domain socket and with TLS where the
 * target asks for it, and sends a GIOP LocateRequest over it to learn how the object's address
 * answers. Each step works against one absolute end on the monotonic clock, so a slow lookup
 * leaves less time for the connect, the handshake and the reply. ior_ping runs the whole exchange
 * and closes its link; the ior_net functions offer the same steps to callers that hold a link
 * themselves. Such a caller opens, sends, receives and closes, and asks for a failure's text
 * before closing, because that text may come from the TLS session.
 */
#include "net/ping.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/text-escape.h"
#include "net/address-kind.h"

namespace {

// Large enough for any forward reference a naming service sends; a reply
// that claims more is not read.
constexpr guint32 kMaxReplyBody = 1u << 20;
// One fixed id is enough, since a connection opened here for a ping carries a single request; the
// reply is checked with the same value.
constexpr guint32 kRequestId = 1;

struct Deadline {
  gint64 end_us;
  int remaining_ms() const {
    gint64 left = end_us - g_get_monotonic_time();
    // Less than a millisecond left would divide to 0 and make poll give up early: 400 us becomes 1
    // ms, and 0 is kept for a deadline that has passed.
    return left <= 0 ? 0 : int(MAX(left / 1000, 1));
  }
};

// Waits for fd to be ready for events; FALSE on timeout.
bool wait_for(int fd, short events, const Deadline &d) {
  struct pollfd p = {fd, events, 0};
  for (;;) {
    // The time left is worked out anew in each round, so signals that interrupt poll cannot
    // stretch the deadline. With none left, poll still reports a descriptor that is ready at once.
    int n = poll(&p, 1, d.remaining_ms());
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A non-blocking connect to one address, finished within the deadline.
int connect_one(const struct sockaddr *addr, socklen_t len, const Deadline &d, int *err) {
  // The socket stays non-blocking after the connect; send_all and recv_all count on EAGAIN to come
  // back and wait within the deadline.
  int fd = socket(addr->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  if (connect(fd, addr, len) == 0) return fd;
  if (errno != EINPROGRESS) {
    *err = errno;
    close(fd);
    return -1;
  }
  if (!wait_for(fd, POLLOUT, d)) {
    *err = ETIMEDOUT;
    close(fd);
    return -1;
  }
  int so_error = 0;
  socklen_t n = sizeof so_error;
  // Writable only means that the connect has ended. SO_ERROR tells whether it succeeded, or why it
  // did not.
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &n);
  if (so_error) {
    *err = so_error;
    close(fd);
    return -1;
  }
  return fd;
}

// Connects to the socket path; the path itself is the address.
int connect_unix(const PingTarget *t, const Deadline &d, std::string *address, GError **error) {
  struct sockaddr_un sun = {};
  sun.sun_family = AF_UNIX;
  // A path must leave room for its NUL: where sun_path has 108 octets, 107 fit and 108 are turned
  // down. The strcpy below relies on this test.
  if (!t->service || !*t->service || strlen(t->service) >= sizeof sun.sun_path) {
    ior_giop_fail(error, IOR_GIOP_ERROR_NO_ADDRESS, "socket path is empty or too long");
    return -1;
  }
  std::string path = text_escape(t->service);
  if (t->refuse & kAddressUnixSocket) {
    ior_giop_fail(error, IOR_GIOP_ERROR_REFUSED, "not connecting to %s, a UNIX-domain socket", path.c_str());
    return -1;
  }
  // The path is recorded before the connect, so one that fails counts as tried as well. The prefix
  // keeps plain and TLS attempts at one path apart.
  if (t->tried && !t->tried->insert((t->tls ? "tls unix:" : "unix:") + std::string(t->service)).second) {
    ior_giop_fail(error, IOR_GIOP_ERROR_TRIED, "%s was tried already", path.c_str());
    return -1;
  }
  strcpy(sun.sun_path, t->service);
  int err = 0;
  int fd = connect_one(reinterpret_cast<struct sockaddr *>(&sun), sizeof sun, d, &err);
  if (fd < 0)
    ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "cannot connect to %s: %s", path.c_str(), g_strerror(err));
  else if (address)
    *address = t->service;
  return fd;
}

int connect_target(const PingTarget *t, const Deadline &d, ResolveFn resolve, std::string *address, GError **error) {
  if (g_strcmp0(t->protocol, "UNIX") == 0) return connect_unix(t, d, address, error);
  // Both come off the wire: escaped, so that an error stays one line.
  std::string host = text_escape(t->host), port = text_escape(t->service);
  struct addrinfo hints = {};
  hints.ai_family = g_strcmp0(t->protocol, "IPv6") == 0 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  struct addrinfo *res = nullptr;
  int rc = 0;
  // On the two failing results the function returns without freeing res; only a found list is
  // released, after the loop.
  switch (lookup_within(t->host, t->service, &hints, d.end_us, &res, &rc, resolve)) {
    case LookupResult::kFound:
      break;
    case LookupResult::kFailed:
      ior_giop_fail(error, IOR_GIOP_ERROR_NO_ADDRESS, "cannot resolve %s: %s", host.c_str(), gai_strerror(rc));
      return -1;
    case LookupResult::kTimedOut:
      ior_giop_fail(error, IOR_GIOP_ERROR_TIMED_OUT, "cannot resolve %s within the timeout", host.c_str());
      return -1;
  }
  // Each address the host resolves to, unless refused or tried already.
  // The one last tried (or passed over) names the host in the error: the
  // numeric address beside the host as written, where they differ.
  int fd = -1, err = 0;
  std::string numeric;
  guint refused = 0;
  bool attempted = false;
  // Stops at the first address that connects, or when time runs out between two of them.
  for (struct addrinfo *a = res; a && fd < 0 && d.remaining_ms() > 0; a = a->ai_next) {
    numeric = sockaddr_text(a->ai_addr);
    // The test is on the resolved address, not on the host as written, so a name that leads to a
    // refused kind is caught like a literal.
    if (guint kinds = sockaddr_kinds(a->ai_addr) & t->refuse) {
      refused = kinds;
      continue;
    }
    // Keyed by numeric address and port: two host names that share an address get one attempt
    // between them.
    if (t->tried && !t->tried->insert((t->tls ? "tls " : "") + numeric + " " + t->service).second) continue;
    attempted = true;
    fd = connect_one(a->ai_addr, a->ai_addrlen, d, &err);
  }
  freeaddrinfo(res);
  std::string shown = numeric.empty() || numeric == t->host ? host : host + " (" + numeric + ")";
  if (fd >= 0) {
    if (address) *address = numeric;
  } else if (!attempted && refused) {
    // A refusal is reported only if no address was attempted; after a real attempt, its connect
    // error says more. Refusal also goes before "tried already" when both happened.
    ior_giop_fail(error, IOR_GIOP_ERROR_REFUSED, "not connecting to %s, %s", shown.c_str(), address_kind_text(refused));
  } else if (!attempted && !numeric.empty()) {
    ior_giop_fail(error, IOR_GIOP_ERROR_TRIED, "%s port %s was tried already", shown.c_str(), port.c_str());
  } else if (err == ETIMEDOUT || err == 0) {
    // err is still 0 here when the deadline passed before the loop could look at any address.
    ior_giop_fail(error, IOR_GIOP_ERROR_TIMED_OUT, "no connection to %s port %s within the timeout", shown.c_str(),
                  port.c_str());
  } else {
    ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "cannot connect to %s port %s: %s", shown.c_str(), port.c_str(),
                  g_strerror(err));
  }
  return fd;
}

bool send_all(int fd, const guint8 *p, gsize n, const Deadline &d) {
  while (n) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE could
    // end the process.
    ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
    if (k > 0) {
      p += k;
      n -= gsize(k);
    } else if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait_for(fd, POLLOUT, d)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// 0: read; -1: timeout; -2: closed or failed.
int recv_all(int fd, guint8 *p, gsize n, const Deadline &d) {
  // Reads before it waits, so octets already received are taken even at the deadline. A length of
  // 0 succeeds at once, as for an empty body.
  while (n) {
    ssize_t k = recv(fd, p, n, 0);
    if (k > 0) {
      p += k;
      n -= gsize(k);
    } else if (k == 0) {
      return -2;
    } else if (errno == EAGAIN || errno == EINTR) {
      if (!wait_for(fd, POLLIN, d)) return -1;
    } else {
      return -2;
    }
  }
  return 0;
}

// A TLS record's header (handshake or alert, major version 3) where GIOP
// was expected: the port speaks TLS. Its first five octets tell.
bool tls_record(const guint8 *p, gsize n) { return n >= 3 && (p[0] == 21 || p[0] == 22) && p[1] == 3 && p[2] <= 4; }

// The 12 octets of a reply's header. 0, -1 or -2 as recv_all; -3 for a
// TLS record from a port spoken to plainly.
int recv_header(const NetLink &link, guint8 header[12], const Deadline &d) {
  // A TLS link needs no look for stray TLS records, since the session consumes them itself.
  if (link.tls) return tls_session_recv(link.tls, header, 12, d.end_us);
  gsize got = 0;
  while (got < 12) {
    ssize_t k = recv(link.fd, header + got, 12 - got, 0);
    if (k > 0) {
      got += gsize(k);
      // Tested after every read rather than once 12 octets are in: a TLS alert can be 7 octets
      // long, and waiting for the rest would end as a timeout or a close. A GIOP header starts
      // with the letter G, so it never matches.
      if (got >= 3 && tls_record(header, got)) return -3;
    } else if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait_for(link.fd, POLLIN, d)) return -1;
    } else {
      return -2;
    }
  }
  return 0;
}

// Connects and, for a secure address, shakes hands.
gboolean open_link(const PingTarget *t, const Deadline &d, ResolveFn resolve, NetLink *link, PingResult *out,
                   GError **error) {
  gint64 started = g_get_monotonic_time();
  out->tls = TlsReport{};
  // Stays -1 until the connect succeeds, which is how name_tls_address tells a connect failure
  // from a later one.
  out->connect_ms = -1;
  link->fd = connect_target(t, d, resolve, &out->address, error);
  link->tls = nullptr;
  if (link->fd < 0) return FALSE;
  // Covers the name lookup and the connect, but not the TLS handshake that follows.
  out->connect_ms = double(g_get_monotonic_time() - started) / 1000.0;
  if (!t->tls) return TRUE;
  link->tls = tls_session_start(t->tls, link->fd, t->host, d.end_us, &out->tls, error);
  if (link->tls) return TRUE;
  // A failed handshake closes the socket here, so on FALSE the caller has nothing to release.
  close(link->fd);
  link->fd = -1;
  return FALSE;
}

// What went wrong once a TLS address accepted names the address.
void name_tls_address(const PingTarget *t, const PingResult &out, GError **error) {
  // Connect errors already name their address, so only errors from after the connect get the
  // prefix.
  if (t->tls && out.connect_ms >= 0 && error && *error)
    g_prefix_error(error, "TLS to %s port %s: ", text_escape(out.address.c_str()).c_str(),
                   text_escape(t->service).c_str());
}

gboolean ping_once(const PingTarget *t, double timeout_s, PingResult *out, GError **error, ResolveFn resolve) {
  Deadline d{g_get_monotonic_time() + gint64(timeout_s * G_USEC_PER_SEC)};
  NetLink link;
  if (!open_link(t, d, resolve, &link, out, error)) return FALSE;

  GBytes *request = giop_locate_request_build(t->version, kRequestId, t->key ? t->key->_buffer : nullptr,
                                              t->key ? t->key->_length : 0);
  gsize n;
  auto *octets = static_cast<const guint8 *>(g_bytes_get_data(request, &n));
  gint64 sent_at = g_get_monotonic_time();
  bool sent = ior_net_send(link, octets, n, d.end_us);
  // Released before the result is looked at, so both paths free it; octets points into it and is
  // not used again.
  g_bytes_unref(request);
  if (!sent) {
    // Must come before the close, which frees the session this text is read from.
    ior_net_send_failed(link, error);
    ior_net_close(&link);
    return FALSE;
  }

  guint8 header[12];
  int rc = recv_header(link, header, d);
  gboolean ok = FALSE;
  guint8 type;
  gboolean le;
  guint32 body_len;
  if (rc == -1 || rc == -2) {
    ior_net_recv_failed(link, rc, true, timeout_s, t->tls ? "" : " (a port that speaks TLS closes so on plain GIOP)",
                        error);
  } else if (rc == -3) {
    ior_giop_fail(error, IOR_GIOP_ERROR_NOT_GIOP, "%s port %s answered with a TLS record: it speaks TLS, not plain GIOP",
                  text_escape(out->address.c_str()).c_str(), text_escape(t->service).c_str());
  } else if (giop_header_parse(header, &type, &le, &body_len, error)) {
    if (type != 4) {
      ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the server answered with a %s message, not a LocateReply",
           giop_message_type_name(type));
    } else if (body_len > kMaxReplyBody) {
      // The length is the peer's claim, so it is held to the limit before memory is set aside:
      // 1048576 octets pass, one more does not.
      ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the LocateReply claims %u octets, more than a reply needs", body_len);
    } else {
      // g_malloc(0) returns NULL, so an empty body still gets one octet and a real pointer.
      auto *body = static_cast<guint8 *>(g_malloc(body_len ? body_len : 1));
      rc = ior_net_recv(link, body, body_len, d.end_us);
      if (rc != 0)
        ior_net_recv_failed(link, rc, false, timeout_s, "", error);
      else if (giop_locate_reply_parse(body, body_len, le, header[5], kRequestId, &out->reply, error)) {
        // Runs from just before the send to the parsed reply, leaving out connect and handshake.
        out->round_trip_ms = double(g_get_monotonic_time() - sent_at) / 1000.0;
        ok = TRUE;
      }
      g_free(body);
    }
  }
  ior_net_close(&link);
  return ok;
}

}  // namespace

gboolean ior_ping(const PingTarget *t, double timeout_s, PingResult *out, GError **error, ResolveFn resolve) {
  gboolean ok = ping_once(t, timeout_s, out, error, resolve);
  if (!ok) name_tls_address(t, *out, error);
  return ok;
}

gboolean ior_net_open(const PingTarget *t, gint64 deadline_us, NetLink *link, PingResult *out, GError **error) {
  PingResult scratch;
  // open_link writes its report without a null test, so a caller that wants none gets a scratch
  // one.
  if (!out) out = &scratch;
  gboolean ok = open_link(t, Deadline{deadline_us}, getaddrinfo, link, out, error);
  if (!ok) name_tls_address(t, *out, error);
  return ok;
}

gboolean ior_net_send(const NetLink &link, const guint8 *data, gsize len, gint64 deadline_us) {
  return link.tls ? tls_session_send(link.tls, data, len, deadline_us) : send_all(link.fd, data, len, Deadline{deadline_us});
}

gboolean ior_net_send_failed(const NetLink &link, GError **error) {
  // The session's own account of a failure is preferred where it has one, and changes the error
  // code to the TLS one.
  const std::string why = link.tls ? tls_session_failure(link.tls) : std::string();
  return why.empty() ? ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "the connection failed while sending the request")
                     : ior_giop_fail(error, IOR_GIOP_ERROR_TLS_HANDSHAKE, "%s", why.c_str());
}

int ior_net_recv(const NetLink &link, guint8 *data, gsize len, gint64 deadline_us) {
  return link.tls ? tls_session_recv(link.tls, data, len, deadline_us) : recv_all(link.fd, data, len, Deadline{deadline_us});
}

gboolean ior_net_recv_failed(const NetLink &link, int rc, bool header, double timeout_s, const char *hint,
                             GError **error) {
  // header tells which part was being read. Once the header is in, the reply had begun, so the
  // wording changes and hint is not used.
  if (!header)
    return rc == -1 ? ior_giop_fail(error, IOR_GIOP_ERROR_TIMED_OUT, "no whole reply within %.3g s", timeout_s)
                    : ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION,
                                    "the server closed the connection in the middle of its reply");
  // timeout_s serves only the message; the waiting itself was bounded by the deadline given to
  // ior_net_recv.
  if (rc == -1) return ior_giop_fail(error, IOR_GIOP_ERROR_TIMED_OUT, "no reply within %.3g s", timeout_s);
  const std::string why = link.tls ? tls_session_failure(link.tls) : std::string();
  if (!why.empty()) return ior_giop_fail(error, IOR_GIOP_ERROR_TLS_HANDSHAKE, "%s", why.c_str());
  return ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "the server closed the connection without a reply%s", hint);
}

void ior_net_close(NetLink *link) {
  // The session goes before the socket it runs over. Both fields are then reset, so a second call
  // cannot close a descriptor number that has since been reused.
  tls_session_free(link->tls);
  link->tls = nullptr;
  if (link->fd >= 0) close(link->fd);
  link->fd = -1;
}

bool ior_net_wait(int fd, short events, gint64 deadline_us) { return wait_for(fd, events, Deadline{deadline_us}); }
