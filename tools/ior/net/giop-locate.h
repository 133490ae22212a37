/* GIOP LocateRequest and LocateReply: asking a server whether it holds an
 * object, for `ior ping`. */
#ifndef IOR_GIOP_LOCATE_H
#define IOR_GIOP_LOCATE_H

#include <string>

#include <glib.h>

#include "iop/iop-profiles.h"

#define IOR_GIOP_ERROR (ior_giop_error_quark())
GQuark ior_giop_error_quark(void);
enum IorGiopError {
  IOR_GIOP_ERROR_NOT_GIOP = 1,  // the answer is not GIOP
  IOR_GIOP_ERROR_UNSUPPORTED,   // a GIOP version this tool does not read
  IOR_GIOP_ERROR_BAD_REPLY,     // GIOP, but not a well-formed LocateReply to the request
  IOR_GIOP_ERROR_NO_ADDRESS,    // a host that does not resolve, a socket path that cannot be used
  IOR_GIOP_ERROR_CONNECTION,    // a connection refused, failed or closed
  IOR_GIOP_ERROR_TIMED_OUT,     // no answer (or no address) within the timeout
  IOR_GIOP_ERROR_REFUSED,       // an address of a kind the caller refuses (PingTarget::refuse)
  IOR_GIOP_ERROR_TRIED,         // every address tried already for the reference
  IOR_GIOP_ERROR_TLS_SETUP,     // TLS could not be set up here: a file, a key, a password
  IOR_GIOP_ERROR_TLS_HANDSHAKE, // the TLS handshake failed, or the port speaks no TLS
  IOR_GIOP_ERROR_TLS_UNTRUSTED, // the server's certificate does not verify or is for another host
};

// Sets error (IOR_GIOP_ERROR, code) to the formatted message; FALSE.
gboolean ior_giop_fail(GError **error, IorGiopError code, const char *fmt, ...) G_GNUC_PRINTF(3, 4);

// A connection or a session that did not come about, or an address of a
// kind refused: a reference's next address may still answer.
bool ior_giop_error_tries_next(const GError *error);

enum LocateStatus {
  LOCATE_UNKNOWN_OBJECT = 0,
  LOCATE_OBJECT_HERE = 1,
  LOCATE_OBJECT_FORWARD = 2,
  LOCATE_OBJECT_FORWARD_PERM = 3,
  LOCATE_LOC_SYSTEM_EXCEPTION = 4,
  LOCATE_LOC_NEEDS_ADDRESSING_MODE = 5,
};

// A whole LocateRequest message (12-octet header and body) for the key, in
// the layout of the version: 1.0 and 1.1 carry the key itself, 1.2 a
// TargetAddress holding it (KeyAddr).
GBytes *giop_locate_request_build(GIOP_VersionIndex version, guint32 request_id, const guint8 *key, gsize key_len);

struct LocateReply {
  guint32 status;
  // For a forward: the octets of the forward IOR, as an encapsulation whose
  // first octet is the reply's byte order (so the module's reader takes it).
  GBytes *forward;
  // For LOC_SYSTEM_EXCEPTION: the exception, said as
  // system_exception_text says it.
  std::string exception;
};

// What the 12 octets of a GIOP header say: FALSE with error set when they
// are not GIOP, or are a message in fragments (never read here). *body_len
// is the message size the header gives.
gboolean giop_header_parse(const guint8 header[12], guint8 *message_type, gboolean *little_endian,
                           guint32 *body_len, GError **error);

// A LocateReply's body (the octets after the header) in the GIOP minor
// version of its header. FALSE with error set when the body is not a
// LocateReply for request_id.
gboolean giop_locate_reply_parse(const guint8 *body, gsize len, gboolean little_endian, guint8 minor_version,
                                 guint32 request_id, LocateReply *out, GError **error);

const char *giop_message_type_name(guint8 type);
// "OBJECT_HERE"; "unknown status" past the last.
const char *giop_locate_status_name(guint32 status);

#endif
