/*
 * Builds the OpenSSL context that TLS sessions share: the authorities to verify against and, if
 * given, the client certificate with its key. Setup takes the authorities first, then the
 * certificate, then the key, and the first failure ends it with NULL. An encrypted key makes
 * OpenSSL call back for a password, taken from a file or the terminal, and a PasswordSource
 * carries out of that callback why none was had. Error texts draw on OpenSSL's error queue, which
 * is emptied once a text is built.
 */
#include "net/tls-client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include "common/text-escape.h"
#include "net/giop-locate.h"

namespace {

// The longest password taken; a longer one is refused rather than cut.
constexpr gsize kMaxPassword = 1024;

// Handed to password_callback as its user pointer and read by load_cert_and_key afterwards, to
// tell three failures apart: no password was had, the password was wrong, or the file holds no key
// that can be read.
struct PasswordSource {
  const TlsOptions *options;
  std::string problem;  // why no password was had
  bool given = false;   // a password was had: the key is encrypted
};

// The first line of the file, without its line end; the file's octets
// are wiped from memory once read.
bool password_from_file(const std::string &path, char *buf, gsize size, PasswordSource *src) {
  gchar *text = nullptr;
  gsize len = 0;
  GError *e = nullptr;
  if (!g_file_get_contents(path.c_str(), &text, &len, &e)) {
    src->problem = std::string("--key-password-file: ") + e->message;
    g_error_free(e);
    return false;
  }
  gsize n = 0;
  while (n < len && text[n] != '\n' && text[n] != '\r') n++;
  // Strictly less, to leave room for the NUL: with 1024 octets of room, a line of 1023 fits and
  // one of 1024 is refused.
  bool fits = n < size;
  if (fits) {
    memcpy(buf, text, n);
    buf[n] = '\0';
  } else {
    src->problem = "the password in " + text_escape(path.c_str()) + " is too long";
  }
  OPENSSL_cleanse(text, len);
  g_free(text);
  return fits;
}

// Asks on the terminal, without echo.
bool password_from_terminal(const std::string &key, char *buf, gsize size, PasswordSource *src) {
  // The terminal itself, so a redirected standard input or output does not matter.
  int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) {
    src->problem = "the key " + text_escape(key.c_str()) +
                   " is encrypted and there is no terminal to ask its password on: give --key-password-file";
    return false;
  }
  std::string prompt = "Password for " + text_escape(key.c_str()) + ": ";
  bool asked = write(tty, prompt.data(), prompt.size()) == ssize_t(prompt.size());
  struct termios old {};
  bool restore = tcgetattr(tty, &old) == 0;
  if (restore) {
    struct termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH also throws away what was typed before echo went off.
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  gsize n = 0;
  bool ended = false;
  char c;
  while (asked && read(tty, &c, 1) == 1) {
    if (c == '\n' || c == '\r') {
      ended = true;
      break;
    }
    if (n + 1 < size) buf[n++] = c;
  }
  buf[n] = '\0';
  c = 0;
  if (restore) tcsetattr(tty, TCSAFLUSH, &old);
  if (write(tty, "\n", 1) != 1) {
    // The line end is for looks only.
  }
  close(tty);
  // Only a line end counts as an answer: end of input, a read error or an unwritten prompt gives
  // no password, while a bare Enter gives an empty one.
  if (!ended) src->problem = "no password was typed for the key " + text_escape(key.c_str());
  return ended;
}

// Returns the password's length, or -1, which makes the PEM read fail; 0 stands for an empty
// password, not for a failure.
int password_callback(char *buf, int size, int, void *user) {
  auto *src = static_cast<PasswordSource *>(user);
  if (size <= 0) return -1;
  gsize room = MIN(gsize(size), kMaxPassword);
  bool got = !src->options->key_password_file.empty()
                 ? password_from_file(src->options->key_password_file, buf, room, src)
                 : password_from_terminal(src->options->key, buf, room, src);
  src->given = got;
  return got ? int(strlen(buf)) : -1;
}

// The message is complete before the queue is cleared, so openssl_reason called in the argument
// still finds its error. An entry left behind could mislead a later SSL_get_error.
gboolean fail(GError **error, const std::string &message) {
  ERR_clear_error();
  return ior_giop_fail(error, IOR_GIOP_ERROR_TLS_SETUP, "%s", message.c_str());
}

// Whether the file opens for reading; when not, *why says why as the
// system does ("--cafile FILE: No such file or directory").
bool readable(const char *option, const std::string &path, std::string *why) {
  FILE *f = fopen(path.c_str(), "r");
  if (f) {
    fclose(f);
    return true;
  }
  *why = std::string(option) + " " + text_escape(path.c_str()) + ": " + g_strerror(errno);
  return false;
}

// The first thing OpenSSL found wrong: the most particular ("no start
// line" before "PEM lib").
std::string openssl_reason() {
  unsigned long e = ERR_peek_error();
  const char *r = e ? ERR_reason_error_string(e) : nullptr;
  return r ? r : "not a PEM file of that kind";
}

bool load_cert_and_key(SSL_CTX *ctx, const TlsOptions &o, GError **error) {
  std::string cert = text_escape(o.cert.c_str()), key = text_escape(o.key.c_str()), why;
  if (!readable("--cert", o.cert, &why) || !readable("--key", o.key, &why)) return fail(error, why);
  if (SSL_CTX_use_certificate_chain_file(ctx, o.cert.c_str()) != 1)
    return fail(error, "--cert " + cert + ": " + openssl_reason());
  BIO *bio = BIO_new_file(o.key.c_str(), "r");
  if (!bio) return fail(error, "--key " + key + ": cannot be read");
  PasswordSource src{&o, {}};
  EVP_PKEY *pkey = PEM_read_bio_PrivateKey(bio, nullptr, password_callback, &src);
  BIO_free(bio);
  if (!pkey) {
    if (!src.problem.empty()) return fail(error, src.problem);
    return fail(error, "--key " + key + ": " + (src.given ? "the password does not open it" : openssl_reason()));
  }
  bool used = SSL_CTX_use_PrivateKey(ctx, pkey) == 1;
  // SSL_CTX_use_PrivateKey takes its own reference, so this one is dropped either way.
  EVP_PKEY_free(pkey);
  if (!used || SSL_CTX_check_private_key(ctx) != 1)
    return fail(error, "--key " + key + " is not the key of the certificate in --cert " + cert);
  return true;
}

}  // namespace

TlsClient *tls_client_new(const TlsOptions &o, GError **error) {
  if (o.cert.empty() != o.key.empty()) {
    fail(error, "--cert and --key go together");
    return nullptr;
  }
  SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    fail(error, "TLS cannot be set up: " + openssl_reason());
    return nullptr;
  }
  auto *c = new TlsClient;
  // From here c owns ctx, and tls_client_free releases both.
  c->ctx = ctx;
  c->insecure = o.insecure;
  bool ok = true;
  if (o.cafile.empty()) {
    c->trusted = "the system store";
    SSL_CTX_set_default_verify_paths(ctx);
  } else {
    c->trusted = text_escape(o.cafile.c_str());
    std::string why;
    if (!readable("--cafile", o.cafile, &why))
      ok = fail(error, why);
    else if (SSL_CTX_load_verify_locations(ctx, o.cafile.c_str(), nullptr) != 1)
      ok = fail(error, "--cafile " + c->trusted + ": " + openssl_reason());
  }
  if (ok && !o.cert.empty()) {
    ok = load_cert_and_key(ctx, o, error);
    // tls_session_start reads this to tell whether a requested certificate was sent.
    c->has_cert = ok;
  }
  if (!ok) {
    tls_client_free(c);
    return nullptr;
  }
  return c;
}

void tls_client_free(TlsClient *c) {
  if (!c) return;
  SSL_CTX_free(c->ctx);
  delete c;
}
