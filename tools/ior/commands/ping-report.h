/* What `ior ping` says of each address it tried for a reference: in text,
 * the answer on standard output and, for a TLS address, the session and
 * the server's certificates; as JSON, one object per reference. */
#ifndef IOR_COMMANDS_PING_REPORT_H
#define IOR_COMMANDS_PING_REPORT_H

#include <string>
#include <vector>

#include "commands/ping-target.h"
#include "common/out-buffer.h"
#include "net/ping.h"

struct PingAttempt {
  const RefTarget *target;
  PingResult result;
  bool answered = false;
  int error_code = 0;  // IorGiopError, when not answered
  std::string error;
};

// "127.1:2809 (127.0.0.1)": the address as the reference writes it, and
// the numeric one connected to where they differ; for omniORB's socket,
// where the reference names it; " over TLS" for a secure address.
std::string ping_connected_to(const RefTarget &a, const PingResult &r);

// The lines of a TLS address's session: times, version and cipher, each
// certificate, the verification and the host name's match; each marked
// where --insecure let an unverified session go on. For a handshake that
// failed, the one line of its connect and handshake times.
std::string ping_tls_text(const std::string &label, const PingAttempt &a);

// One JSON object for the reference: every address tried, in order; for a
// reference with none to try, why (as "error").
void ping_json(ior::OutBuffer *out, const std::string &label, const std::vector<PingAttempt> &attempts,
               const std::string &no_address = "");

#endif
