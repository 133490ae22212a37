/* What a TLS session with a server shows: the handshake's outcome, the
 * certificates the server presents and whether this client trusts them,
 * for `ior ping` to print and to write as JSON. */
#ifndef IOR_NET_TLS_REPORT_H
#define IOR_NET_TLS_REPORT_H

#include <string>
#include <vector>

#include <glib.h>

// The strings as the certificate holds them (escape them for display).
struct CertInfo {
  std::string subject, issuer;     // distinguished names, RFC 2253 order ("CN=host,O=Org")
  std::vector<std::string> names;  // subject alternative names: "DNS:host", "IP:127.0.0.1", ...
  gint64 not_before = 0, not_after = 0;  // seconds since 1970, UTC
  std::string key_type;            // "RSA", "EC", "ED25519", ...
  int key_bits = 0;
};

struct TlsReport {
  bool handshake_started = false;
  bool handshake_done = false;
  double handshake_ms = 0;
  std::string version, cipher;   // "TLSv1.3", "TLS_AES_256_GCM_SHA384"
  std::vector<CertInfo> chain;   // the server's leaf first, as it sent them
  // Whether the chain verifies against the trusted authorities; when not,
  // why, in words, escaped ("the certificate CN=x expired on ...").
  bool verified = false;
  std::string verify_error;
  // Whether the leaf certificate is for the host the address names; when
  // not, the names it is for.
  bool host_matches = false;
  std::string host, host_error;
  bool client_cert_asked = false;  // the server sent a CertificateRequest
  bool client_cert_sent = false;
  // The session went on although verification failed (--insecure).
  bool insecure = false;
  std::string trusted;  // what it was verified against: the --cafile, or "the system store"
};

// "2027-01-01 17:00:00 UTC".
std::string tls_time_text(gint64 seconds);

#endif
