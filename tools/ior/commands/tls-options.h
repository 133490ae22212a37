/* The TLS options of the commands that connect (ping, names): which
 * addresses to try, what to trust, the client certificate. */
#ifndef IOR_COMMANDS_TLS_OPTIONS_H
#define IOR_COMMANDS_TLS_OPTIONS_H

#include <glib.h>

#include "commands/ping-target.h"
#include "net/tls-client.h"

class TlsArgs {
 public:
  TlsArgs() = default;
  TlsArgs(const TlsArgs &) = delete;
  TlsArgs &operator=(const TlsArgs &) = delete;
  ~TlsArgs();

  // Adds --tls, --cafile, --insecure, --cert, --key and
  // --key-password-file to the context's options.
  void add_to(GOptionContext *ctx);

  // Once parsed: the mode, and the client for the secure addresses (none
  // for --tls never; the caller frees it). FALSE with the problem reported
  // and *status the exit status: usage for options that do not go
  // together, a bad input for a file, key or password that does not serve.
  bool take(TlsMode *mode, TlsClient **client, int *status) const;

 private:
  gchar *tls_ = nullptr, *cafile_ = nullptr, *cert_ = nullptr, *key_ = nullptr, *password_file_ = nullptr;
  gboolean insecure_ = FALSE;
};

#endif
