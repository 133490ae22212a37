/*
 * Runs a TLS session over a connected non-blocking socket, from the handshake to the close.
 * OpenSSL's callbacks find the TlsSession through pointers set before the handshake and note what
 * the server sends: first octets, alerts, a certificate request, the first verification failure.
 * tls_session_start lets the handshake run to its end even over a bad chain, fills the report, and
 * only then decides whether to hand out the session. Sends and receives repeat until done, failed
 * or past the deadline, and the notes help to word why a session ended.
 */
#include <cstdio>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <csignal>
#include <poll.h>
#include <pthread.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "common/address-family.h"
#include "common/text-escape.h"
#include "net/giop-locate.h"
#include "net/ping.h"
#include "net/tls-client.h"

// Owns ssl, but only borrows the socket, the client and the report. The report must outlive the
// session: on_message writes to it and note_end reads it after the handshake too.
struct TlsSession {
  SSL *ssl = nullptr;
  int fd = -1;
  TlsReport *report = nullptr;
  const TlsClient *client = nullptr;
  int alert = -1;           // the last alert the server sent, or -1
  guint8 first[8] = {};     // the first octets the server sent
  gsize first_len = 0;
  // Counted at the socket, so record headers and handshake messages are included; 0 means the
  // server has sent nothing at all.
  gsize received = 0;       // octets the server sent in all
  std::string verify_error; // the first failure of the chain's verification
  std::string failure;
};

namespace {

// Belongs to TLS 1.3, where the client can finish its handshake before the server has judged its
// certificate, so this alert may first turn up during a send or receive.
constexpr int kAlertCertificateRequired = 116;

// OpenSSL writes to the socket without MSG_NOSIGNAL: while one is alive,
// a write to a server that has gone raises no SIGPIPE on this thread
// (one raised is taken back), so that it fails as the write it is.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was already pending is not this object's to take back, so the destructor
    // leaves it.
    pending_already_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  NoSigpipe(const NoSigpipe &) = delete;
  NoSigpipe &operator=(const NoSigpipe &) = delete;
  ~NoSigpipe() {
    sigset_t pending;
    sigpending(&pending);
    if (!pending_already_ && sigismember(&pending, SIGPIPE) == 1) {
      // Taken with a zero timeout while still blocked; restoring the mask first would deliver it.
      struct timespec now = {0, 0};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
  bool pending_already_ = false;
};

// Octets above 127 are left unescaped, so UTF-8 names stay readable. The text lies in the BIO's
// own memory and is copied before the BIO is freed.
std::string name_text(const X509_NAME *name) {
  BIO *b = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(b, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char *p;
  long n = BIO_get_mem_data(b, &p);
  // Control characters come out escaped (\XX), by the RFC 2253 flags.
  std::string s(p, gsize(n));
  BIO_free(b);
  return s;
}

// The broken-down time is UTC, hence timegm and not mktime. A null or unreadable time gives 0,
// CertInfo's default.
gint64 time_of(const ASN1_TIME *t) {
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  return gint64(timegm(&tm));
}

// Kinds other than DNS, email, URI and IP are left out. Without the extension names is NULL, which
// the loop test and GENERAL_NAMES_free both take.
std::vector<std::string> alt_names(X509 *cert) {
  std::vector<std::string> out;
  auto *names = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); i++) {
    const GENERAL_NAME *g = sk_GENERAL_NAME_value(names, i);
    auto text = [](const char *kind, const ASN1_STRING *s) {
      std::string v(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), gsize(ASN1_STRING_length(s)));
      return std::string(kind) + v;
    };
    if (g->type == GEN_DNS) {
      out.push_back(text("DNS:", g->d.dNSName));
    } else if (g->type == GEN_EMAIL) {
      out.push_back(text("email:", g->d.rfc822Name));
    } else if (g->type == GEN_URI) {
      out.push_back(text("URI:", g->d.uniformResourceIdentifier));
    } else if (g->type == GEN_IPADD) {
      char buf[INET6_ADDRSTRLEN] = "?";
      int len = ASN1_STRING_length(g->d.iPAddress);
      const unsigned char *a = ASN1_STRING_get0_data(g->d.iPAddress);
      if (len == 4 || len == 16) inet_ntop(len == 4 ? AF_INET : AF_INET6, a, buf, sizeof buf);
      out.push_back(std::string("IP:") + buf);
    }
  }
  GENERAL_NAMES_free(names);
  return out;
}

CertInfo cert_info(X509 *cert) {
  CertInfo c;
  c.subject = name_text(X509_get_subject_name(cert));
  c.issuer = name_text(X509_get_issuer_name(cert));
  c.names = alt_names(cert);
  c.not_before = time_of(X509_get0_notBefore(cert));
  c.not_after = time_of(X509_get0_notAfter(cert));
  if (EVP_PKEY *k = X509_get0_pubkey(cert)) {
    const char *type = EVP_PKEY_get0_type_name(k);
    c.key_type = type ? type : "unknown";
    c.key_bits = EVP_PKEY_get_bits(k);
  }
  return c;
}

TlsSession *session_of(X509_STORE_CTX *store) {
  auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  return static_cast<TlsSession *>(SSL_get_app_data(ssl));
}

// Notes the first failure and lets the handshake go on, so that the
// server's whole chain is seen whatever is wrong with it; whether the
// session is used is decided once it is complete.
int on_verify(int ok, X509_STORE_CTX *store) {
  TlsSession *s = session_of(store);
  // Certificates that pass come here too, with ok set. Returning 1 does not accept the server:
  // tls_session_start takes a non-empty verify_error as a failed verification.
  if (ok || !s->verify_error.empty()) return 1;
  int err = X509_STORE_CTX_get_error(store);
  X509 *cert = X509_STORE_CTX_get_current_cert(store);
  std::string subject = cert ? text_escape(name_text(X509_get_subject_name(cert)).c_str()) : "?";
  std::string issuer = cert ? text_escape(name_text(X509_get_issuer_name(cert)).c_str()) : "?";
  std::string &m = s->verify_error;
  switch (err) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
      m = "the certificate " + subject + " expired on " + tls_time_text(time_of(X509_get0_notAfter(cert)));
      break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      m = "the certificate " + subject + " is not valid before " + tls_time_text(time_of(X509_get0_notBefore(cert)));
      break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
      m = "the certificate " + subject + " is from an unknown authority, " + issuer + " (not among those of " +
          s->client->trusted + ")";
      break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      m = "the certificate " + subject + " is from an unknown authority, " + issuer +
          ", which signed itself (not among those of " + s->client->trusted + ")";
      break;
    default:
      m = "the certificate " + subject + " does not verify: " + X509_verify_cert_error_string(err);
  }
  return 1;
}

// ret carries the alert's level in its second octet and its description in the lowest: 0x0228 is a
// fatal (2) handshake failure (40), kept as 40.
void on_info(const SSL *ssl, int where, int ret) {
  // Only the alerts the server sends (SSL_CB_READ_ALERT shares its alert
  // bit with the alerts this client writes).
  if (!(where & SSL_CB_ALERT) || !(where & SSL_CB_READ)) return;
  auto *s = static_cast<TlsSession *>(SSL_get_app_data(ssl));
  // close_notify is the server closing, not an alert of trouble.
  if ((ret & 0xff) != SSL3_AD_CLOSE_NOTIFY) s->alert = ret & 0xff;
}

void on_message(int write_p, int, int content_type, const void *buf, size_t len, SSL *ssl, void *) {
  auto *s = static_cast<TlsSession *>(SSL_get_app_data(ssl));
  if (!write_p && content_type == SSL3_RT_HANDSHAKE && len > 0 &&
      static_cast<const guint8 *>(buf)[0] == SSL3_MT_CERTIFICATE_REQUEST)
    s->report->client_cert_asked = true;
}

// Keeps the first octets the server sends, to tell TLS from what is not.
long on_read(BIO *bio, int oper, const char *argp, size_t, int, long, int ret, size_t *processed) {
  if (oper != (BIO_CB_READ | BIO_CB_RETURN) || ret <= 0 || !processed) return ret;
  auto *s = reinterpret_cast<TlsSession *>(BIO_get_callback_arg(bio));
  gsize n = *processed;
  // Fills the eight octets across several reads if need be: OpenSSL may read a record's five-octet
  // header first and its body after.
  while (s->first_len < sizeof s->first && n) {
    s->first[s->first_len++] = guint8(*argp++);
    n--;
  }
  s->received += *processed;
  return ret;
}

// The alert's name; those of TLS 1.3 that OpenSSL 3.0 does not name, by
// their registry names.
std::string alert_text(int alert) {
  const char *name = alert == kAlertCertificateRequired ? "certificate required"
                     : alert == 109                     ? "missing extension"
                     : alert == 115                     ? "unknown PSK identity"
                     : alert == 120                     ? "no application protocol"
                                                        : SSL_alert_desc_string_long(alert);
  return std::string("\"") + name + "\"";
}

// Why the server's answer to the ClientHello is not TLS, or "".
std::string not_tls(const TlsSession *s) {
  if (s->first_len == 0) return "";
  if (s->first_len >= 4 && memcmp(s->first, "GIOP", 4) == 0)
    return "the server answered in plain GIOP, not TLS: a plain port";
  // A TLS record starts with its type (20 to 24) and major version 3.
  if (s->first[0] >= 20 && s->first[0] <= 24 && (s->first_len < 2 || s->first[1] == 3)) return "";
  // An answer of "HTTP/1.1" starts with 0x48 (72), outside 20 to 24, and is shown as "48 54 54 50
  // 2f 31 2e 31".
  std::string hex;
  for (gsize i = 0; i < s->first_len; i++) {
    char two[4];
    snprintf(two, sizeof two, "%s%02x", i ? " " : "", s->first[i]);
    hex += two;
  }
  return "the server answered with octets that are not TLS (" + hex + ")";
}

// What the server's alert means for this client.
std::string alert_meaning(const TlsSession *s) {
  const TlsReport *r = s->report;
  // TLS 1.2 has no alert of its own for a missing certificate, so a handshake failure or bad
  // certificate alert counts as one only if a certificate was asked for and not sent.
  if (s->alert == kAlertCertificateRequired ||
      (r->client_cert_asked && !r->client_cert_sent &&
       (s->alert == SSL3_AD_HANDSHAKE_FAILURE || s->alert == SSL3_AD_BAD_CERTIFICATE)))
    return "the server wants a client certificate and none was given (--cert, --key): alert " + alert_text(s->alert);
  if (r->client_cert_sent)
    return "the server refused the handshake with the alert " + alert_text(s->alert) +
           " (the client certificate given may be the cause)";
  return "the server refused the handshake with the alert " + alert_text(s->alert);
}

// Goes from the surest evidence to the least: octets that are not TLS, the server's alert, delay
// or silence, then OpenSSL's error queue. An alert outranks the timeout because it names a cause,
// where the timeout only says that the handshake did not end.
std::string handshake_failure(const TlsSession *s, int ssl_error, bool timed_out) {
  std::string other = not_tls(s);
  if (!other.empty()) return other;
  if (s->alert >= 0) return alert_meaning(s);
  if (timed_out)
    return s->received ? "the handshake did not end within the timeout"
                       : "no answer to the ClientHello within the timeout (is the port TLS?)";
  if (s->received == 0) return "the server closed the connection without answering the ClientHello (is the port TLS?)";
  unsigned long e = ERR_peek_last_error();
  if (ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
    return "the server closed the connection in the middle of the handshake";
  const char *why = e ? ERR_reason_error_string(e) : nullptr;
  if (why) return std::string("the handshake failed: ") + why;
  return ssl_error == SSL_ERROR_SYSCALL || ssl_error == SSL_ERROR_ZERO_RETURN
             ? "the server closed the connection in the middle of the handshake"
             : "the handshake failed";
}

// Whether the leaf is for the host; when not, says the names it is for.
bool host_matches(X509 *leaf, const char *host, const CertInfo &info, std::string *why) {
  bool literal = address_family(host) != 0;
  int rc = literal ? X509_check_ip_asc(leaf, host, 0) : X509_check_host(leaf, host, strlen(host), 0, nullptr);
  if (rc == 1) return true;
  std::string names;
  for (const std::string &n : info.names) names += (names.empty() ? "" : ", ") + text_escape(n.c_str());
  if (names.empty())
    *why = "the certificate carries no subject alternative name, only the subject " + text_escape(info.subject.c_str()) +
           ", which does not name " + text_escape(host);
  else
    *why = "the certificate is for " + names + ", not " + text_escape(host);
  return false;
}

// Waits for what OpenSSL asked for; FALSE when the deadline passed.
bool wait_for_ssl(TlsSession *s, int ssl_error, gint64 deadline_us) {
  // The direction comes from OpenSSL, not from the call: a send may have to wait for input, and a
  // receive for room to write.
  return ior_net_wait(s->fd, ssl_error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, deadline_us);
}

// Why the session ended where the server closed it: its alert, read now
// if it came while this client was writing; a certificate it asked for
// and did not get.
void note_end(TlsSession *s) {
  // After a failed write, the alert that explains it may still lie unread in the socket; this read
  // lets on_info see it. Data it yields is dropped, as the session is over, and the non-blocking
  // socket keeps it from waiting.
  if (s->alert < 0) {
    guint8 scratch[64];
    size_t n;
    ERR_clear_error();
    SSL_read_ex(s->ssl, scratch, sizeof scratch, &n);
  }
  if (s->alert >= 0)
    s->failure = alert_meaning(s);
  else if (s->report->client_cert_asked && !s->report->client_cert_sent)
    s->failure = "the server wants a client certificate and none was given (--cert, --key): it closed the session";
}

}  // namespace

TlsSession *tls_session_start(TlsClient *client, int fd, const char *host, gint64 deadline_us, TlsReport *r,
                              GError **error) {
  *r = TlsReport{};
  r->host = text_escape(host);
  r->trusted = client->trusted;
  r->handshake_started = true;
  auto *s = new TlsSession;
  s->fd = fd;
  s->report = r;
  s->client = client;
  // SSL_get_error also looks at this thread's error queue, where an entry left from earlier work
  // would pass for a failure of this handshake.
  ERR_clear_error();
  s->ssl = SSL_new(client->ctx);
  BIO *bio = s->ssl ? BIO_new_socket(fd, BIO_NOCLOSE) : nullptr;
  if (!bio) {
    tls_session_free(s);
    ior_giop_fail(error, IOR_GIOP_ERROR_TLS_SETUP, "TLS cannot be set up");
    return nullptr;
  }
  BIO_set_callback_ex(bio, on_read);
  BIO_set_callback_arg(bio, reinterpret_cast<char *>(s));
  // The SSL owns the BIO from here, for both directions. SSL_free releases it, and BIO_NOCLOSE
  // leaves the socket open for the caller.
  SSL_set_bio(s->ssl, bio, bio);
  SSL_set_app_data(s->ssl, s);
  SSL_set_verify(s->ssl, SSL_VERIFY_PEER, on_verify);
  SSL_set_info_callback(s->ssl, on_info);
  SSL_set_msg_callback(s->ssl, on_message);
  // The server name extension carries host names only, so an address literal is not sent.
  if (address_family(host) == 0 && *host) SSL_set_tlsext_host_name(s->ssl, host);

  NoSigpipe quiet;
  gint64 started = g_get_monotonic_time();
  int rc, ssl_error = SSL_ERROR_NONE;
  bool timed_out = false;
  while ((rc = SSL_connect(s->ssl)) != 1) {
    ssl_error = SSL_get_error(s->ssl, rc);
    if (ssl_error != SSL_ERROR_WANT_READ && ssl_error != SSL_ERROR_WANT_WRITE) break;
    if (!wait_for_ssl(s, ssl_error, deadline_us)) {
      timed_out = true;
      break;
    }
  }
  r->handshake_ms = double(g_get_monotonic_time() - started) / 1000.0;
  // Settled before the failure branch, because alert_meaning reads it through the report.
  r->client_cert_sent = r->client_cert_asked && client->has_cert;
  if (rc != 1) {
    ior_giop_fail(error, timed_out ? IOR_GIOP_ERROR_TIMED_OUT : IOR_GIOP_ERROR_TLS_HANDSHAKE, "%s",
                  handshake_failure(s, ssl_error, timed_out).c_str());
    tls_session_free(s);
    return nullptr;
  }
  r->handshake_done = true;
  r->version = SSL_get_version(s->ssl);
  r->cipher = SSL_CIPHER_get_name(SSL_get_current_cipher(s->ssl));
  STACK_OF(X509) *chain = SSL_get_peer_cert_chain(s->ssl);
  for (int i = 0; chain && i < sk_X509_num(chain); i++) r->chain.push_back(cert_info(sk_X509_value(chain, i)));
  X509 *leaf = SSL_get0_peer_certificate(s->ssl);
  if (!leaf)
    s->verify_error = "the server showed no certificate";
  else
    r->host_matches = host_matches(leaf, host, r->chain.empty() ? cert_info(leaf) : r->chain.front(), &r->host_error);
  // verify_error holds a failure that on_verify noted, or the missing certificate; OpenSSL's
  // result covers one that it did not note, put in words just below.
  r->verified = s->verify_error.empty() && SSL_get_verify_result(s->ssl) == X509_V_OK;
  if (!r->verified && s->verify_error.empty())
    s->verify_error = X509_verify_cert_error_string(SSL_get_verify_result(s->ssl));
  r->verify_error = s->verify_error;
  // A chain that does not verify is reported ahead of a wrong host. The report's insecure is set
  // only when a check failed, not whenever the option was given.
  if (!r->verified || !r->host_matches) {
    const std::string &why = !r->verified ? r->verify_error : r->host_error;
    if (!client->insecure) {
      ior_giop_fail(error, IOR_GIOP_ERROR_TLS_UNTRUSTED, "%s", why.c_str());
      tls_session_free(s);
      return nullptr;
    }
    r->insecure = true;
  }
  return s;
}

gboolean tls_session_send(TlsSession *s, const guint8 *data, gsize len, gint64 deadline_us) {
  NoSigpipe quiet;
  while (len) {
    ERR_clear_error();
    size_t n = 0;
    // data and len move only after a success, because OpenSSL wants an unfinished write repeated
    // with the same octets.
    int rc = SSL_write_ex(s->ssl, data, len, &n);
    if (rc == 1) {
      data += n;
      len -= n;
      continue;
    }
    int e = SSL_get_error(s->ssl, rc);
    if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || !wait_for_ssl(s, e, deadline_us)) {
      note_end(s);
      return FALSE;
    }
  }
  return TRUE;
}

// Reads exactly len octets over as many records as it takes: of 12 wanted, if 5 come first, the
// next read asks for 7. On -1 or -2 part of data may already be filled.
int tls_session_recv(TlsSession *s, guint8 *data, gsize len, gint64 deadline_us) {
  NoSigpipe quiet;
  while (len) {
    ERR_clear_error();
    size_t n = 0;
    int rc = SSL_read_ex(s->ssl, data, len, &n);
    if (rc == 1) {
      data += n;
      len -= n;
      continue;
    }
    int e = SSL_get_error(s->ssl, rc);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      if (!wait_for_ssl(s, e, deadline_us)) return -1;
      continue;
    }
    note_end(s);
    // A close_notify gives SSL_ERROR_ZERO_RETURN instead, so a clean close does not get a failure
    // text here.
    if (s->failure.empty() && e == SSL_ERROR_SSL) {
      unsigned long err = ERR_peek_last_error();
      const char *why = err ? ERR_reason_error_string(err) : nullptr;
      s->failure = std::string("the session failed: ") + (why ? why : "unknown reason");
    }
    return -2;
  }
  return 0;
}

const std::string &tls_session_failure(const TlsSession *s) { return s->failure; }

// Also clears up a half-built session, whose ssl may be NULL. SSL_free comes before the delete,
// since the callbacks hold pointers to s.
void tls_session_free(TlsSession *s) {
  if (!s) return;
  if (s->ssl) {
    // The close_notify may be written to a server that has already gone, hence the guard;
    // SSL_shutdown is only for a finished handshake.
    NoSigpipe quiet;
    // A close_notify if it goes out at once; the socket is closed next.
    if (SSL_is_init_finished(s->ssl)) SSL_shutdown(s->ssl);
    SSL_free(s->ssl);
  }
  delete s;
}
