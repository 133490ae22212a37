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
constexpr guint32 kRequestId = 1;

struct Deadline {
  gint64 end_us;
  int remaining_ms() const {
    gint64 left = end_us - g_get_monotonic_time();
    return left <= 0 ? 0 : int(MAX(left / 1000, 1));
  }
};

// Waits for fd to be ready for events; FALSE on timeout.
bool wait_for(int fd, short events, const Deadline &d) {
  struct pollfd p = {fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, d.remaining_ms());
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A non-blocking connect to one address, finished within the deadline.
int connect_one(const struct sockaddr *addr, socklen_t len, const Deadline &d, int *err) {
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
  if (!t->service || !*t->service || strlen(t->service) >= sizeof sun.sun_path) {
    ior_giop_fail(error, IOR_GIOP_ERROR_NO_ADDRESS, "socket path is empty or too long");
    return -1;
  }
  std::string path = text_escape(t->service);
  if (t->refuse & kAddressUnixSocket) {
    ior_giop_fail(error, IOR_GIOP_ERROR_REFUSED, "not connecting to %s, a UNIX-domain socket", path.c_str());
    return -1;
  }
  if (t->tried && !t->tried->insert("unix:" + std::string(t->service)).second) {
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
  for (struct addrinfo *a = res; a && fd < 0 && d.remaining_ms() > 0; a = a->ai_next) {
    numeric = sockaddr_text(a->ai_addr);
    if (guint kinds = sockaddr_kinds(a->ai_addr) & t->refuse) {
      refused = kinds;
      continue;
    }
    if (t->tried && !t->tried->insert(numeric + " " + t->service).second) continue;
    attempted = true;
    fd = connect_one(a->ai_addr, a->ai_addrlen, d, &err);
  }
  freeaddrinfo(res);
  std::string shown = numeric.empty() || numeric == t->host ? host : host + " (" + numeric + ")";
  if (fd >= 0) {
    if (address) *address = numeric;
  } else if (!attempted && refused) {
    ior_giop_fail(error, IOR_GIOP_ERROR_REFUSED, "not connecting to %s, %s", shown.c_str(), address_kind_text(refused));
  } else if (!attempted && !numeric.empty()) {
    ior_giop_fail(error, IOR_GIOP_ERROR_TRIED, "%s port %s was tried already", shown.c_str(), port.c_str());
  } else if (err == ETIMEDOUT || err == 0) {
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

}  // namespace

gboolean ior_ping(const PingTarget *t, double timeout_s, PingResult *out, GError **error, ResolveFn resolve) {
  Deadline d{g_get_monotonic_time() + gint64(timeout_s * G_USEC_PER_SEC)};
  int fd = connect_target(t, d, resolve, &out->address, error);
  if (fd < 0) return FALSE;

  GBytes *request = giop_locate_request_build(t->version, kRequestId, t->key ? t->key->_buffer : nullptr,
                                              t->key ? t->key->_length : 0);
  gsize n;
  auto *octets = static_cast<const guint8 *>(g_bytes_get_data(request, &n));
  gint64 sent_at = g_get_monotonic_time();
  bool sent = send_all(fd, octets, n, d);
  g_bytes_unref(request);
  if (!sent) {
    close(fd);
    return ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "the connection failed while sending the request");
  }

  guint8 header[12];
  int rc = recv_all(fd, header, sizeof header, d);
  gboolean ok = FALSE;
  guint8 type;
  gboolean le;
  guint32 body_len;
  if (rc == -1) {
    ior_giop_fail(error, IOR_GIOP_ERROR_TIMED_OUT, "no reply within %.3g s", timeout_s);
  } else if (rc == -2) {
    ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "the server closed the connection without a reply");
  } else if (giop_header_parse(header, &type, &le, &body_len, error)) {
    if (type != 4) {
      ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the server answered with a %s message, not a LocateReply",
           giop_message_type_name(type));
    } else if (body_len > kMaxReplyBody) {
      ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the LocateReply claims %u octets, more than a reply needs", body_len);
    } else {
      auto *body = static_cast<guint8 *>(g_malloc(body_len ? body_len : 1));
      rc = recv_all(fd, body, body_len, d);
      if (rc == -1)
        ior_giop_fail(error, IOR_GIOP_ERROR_TIMED_OUT, "no whole reply within %.3g s", timeout_s);
      else if (rc == -2)
        ior_giop_fail(error, IOR_GIOP_ERROR_CONNECTION, "the server closed the connection in the middle of its reply");
      else if (giop_locate_reply_parse(body, body_len, le, header[5], kRequestId, &out->reply, error)) {
        out->round_trip_ms = double(g_get_monotonic_time() - sent_at) / 1000.0;
        ok = TRUE;
      }
      g_free(body);
    }
  }
  close(fd);
  return ok;
}

int ior_net_connect(const PingTarget *t, gint64 deadline_us, GError **error, std::string *address) {
  return connect_target(t, Deadline{deadline_us}, getaddrinfo, address, error);
}

gboolean ior_net_send(int fd, const guint8 *data, gsize len, gint64 deadline_us) {
  return send_all(fd, data, len, Deadline{deadline_us});
}

int ior_net_recv(int fd, guint8 *data, gsize len, gint64 deadline_us) {
  return recv_all(fd, data, len, Deadline{deadline_us});
}
