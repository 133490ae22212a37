/*
 * Turns six command-line options into a TLS mode and, unless that mode is never, a client made
 * from them. The parse writes straight into the object's members through the pointers add_to()
 * hands over, and take() then checks and combines what it finds there. So the order is add_to(),
 * the parse, take(), with the object alive throughout.
 */
#include "commands/tls-options.h"

#include "common/exit.h"
#include "common/report.h"

TlsArgs::~TlsArgs() {
  // The parse allocates these strings and the object owns them; g_free() accepts the null of an
  // option not given.
  g_free(tls_);
  g_free(cafile_);
  g_free(cert_);
  g_free(key_);
  g_free(password_file_);
}

void TlsArgs::add_to(GOptionContext *ctx) {
  // GLib copies the entries, so the array may be local; the empty last one ends the list.
  const GOptionEntry entries[] = {
      {"tls", 0, 0, G_OPTION_ARG_STRING, &tls_,
       "auto: the plain and the secure addresses in wire order (the default); never: the plain ones; only: the "
       "secure ones",
       "auto|never|only"},
      {"cafile", 0, 0, G_OPTION_ARG_FILENAME, &cafile_,
       "The authorities (PEM) a server's certificate is verified against (default: the system store)", "FILE"},
      {"insecure", 0, 0, G_OPTION_ARG_NONE, &insecure_,
       "Go on past a certificate that does not verify or is for another host, saying so on every line", nullptr},
      {"cert", 0, 0, G_OPTION_ARG_FILENAME, &cert_, "The client certificate (PEM) to show a server that asks",
       "FILE"},
      {"key", 0, 0, G_OPTION_ARG_FILENAME, &key_,
       "The key of --cert (PEM); an encrypted one asks for its password on the terminal", "FILE"},
      {"key-password-file", 0, 0, G_OPTION_ARG_FILENAME, &password_file_,
       "The password of an encrypted --key: the first line of FILE (never on the command line)", "FILE"},
      {}};
  g_option_context_add_main_entries(ctx, entries, nullptr);
}

bool TlsArgs::take(TlsMode *mode, TlsClient **client, int *status) const {
  *client = nullptr;
  *status = IOR_EXIT_USAGE;
  if (!tls_ || g_strcmp0(tls_, "auto") == 0) {
    *mode = TlsMode::kAuto;
  } else if (g_strcmp0(tls_, "never") == 0) {
    *mode = TlsMode::kNever;
  } else if (g_strcmp0(tls_, "only") == 0) {
    *mode = TlsMode::kOnly;
  } else {
    ior::report_plain("--tls takes auto, never or only");
    return false;
  }
  if (*mode == TlsMode::kNever && (cafile_ || cert_ || key_ || password_file_ || insecure_)) {
    ior::report_plain("--cafile, --cert, --key, --key-password-file and --insecure are for TLS, which --tls never leaves out");
    return false;
  }
  if (password_file_ && !key_) {
    ior::report_plain("--key-password-file goes with --key");
    return false;
  }
  // TRUE with a null client is a normal outcome, so a caller has to look at the mode before using
  // the client.
  if (*mode == TlsMode::kNever) return true;
  TlsOptions o;
  o.cafile = cafile_ ? cafile_ : "";
  o.cert = cert_ ? cert_ : "";
  o.key = key_ ? key_ : "";
  o.key_password_file = password_file_ ? password_file_ : "";
  o.insecure = insecure_;
  GError *error = nullptr;
  *client = tls_client_new(o, &error);
  // *status still holds the usage code here: it means something only with FALSE.
  if (*client) return true;
  ior::report_plain(error->message);
  g_error_free(error);
  *status = IOR_EXIT_BAD_INPUT;
  return false;
}
