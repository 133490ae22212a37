/* The TLS side of a client: what it trusts, the certificate it shows, and
 * the sessions it opens over connected sockets, each within a deadline.
 * One TlsClient serves a whole command, so that an encrypted key's
 * password is asked once. */
#ifndef IOR_NET_TLS_CLIENT_H
#define IOR_NET_TLS_CLIENT_H

#include <string>

#include <glib.h>

#include "net/tls-report.h"

struct TlsOptions {
  std::string cafile;             // PEM authorities; empty: the system store
  std::string cert, key;          // the client's certificate and key (PEM); both or neither
  std::string key_password_file;  // the password of an encrypted key, its first line
  bool insecure = false;          // go on past a failed verification
};

// OpenSSL's context, behind its own struct tag so that this header needs
// none of OpenSSL's.
struct TlsClient {
  struct ssl_ctx_st *ctx = nullptr;
  bool insecure = false;
  bool has_cert = false;
  std::string trusted;  // "FILE" or "the system store", escaped
};

// NULL with error set when a file cannot be read, the key does not open
// or does not match the certificate. An encrypted key without
// key_password_file asks for its password on the terminal, if there is one.
TlsClient *tls_client_new(const TlsOptions &options, GError **error);
void tls_client_free(TlsClient *client);

struct TlsSession;

// The handshake over the connected socket fd (non-blocking), for host
// (a name or an address literal), by the deadline (g_get_monotonic_time,
// microseconds). *report says what the server showed, whatever came of
// it. NULL with error set when the handshake fails, or when the server's
// certificate does not verify or is not for the host (unless the client
// is insecure; the report says so then).
TlsSession *tls_session_start(TlsClient *client, int fd, const char *host, gint64 deadline_us, TlsReport *report,
                              GError **error);
// Both end at the deadline. Send: FALSE when the session fails.
// Recv: 0 read, -1 the deadline passed, -2 closed or failed (why:
// tls_session_failure).
gboolean tls_session_send(TlsSession *s, const guint8 *data, gsize len, gint64 deadline_us);
int tls_session_recv(TlsSession *s, guint8 *data, gsize len, gint64 deadline_us);
// Why the session ended, in words ("the server sent the alert
// \"certificate required\""); empty when it closed cleanly.
const std::string &tls_session_failure(const TlsSession *s);
// Closes the session (not the socket).
void tls_session_free(TlsSession *s);

#endif
