/* GIOP Requests the tool makes itself (the naming sweep's list,
 * resolve, next_n and destroy), and the Replies to them: requests written
 * with the module's send buffer, replies read with the CDR cursor over
 * the whole message, so that the body's alignment counts from the
 * message's first octet as GIOP 1.2 wants. */
#ifndef IOR_NET_GIOP_REQUEST_H
#define IOR_NET_GIOP_REQUEST_H

#include <string>

#include <glib.h>

#include "iop/iop-profiles.h"

// A GIOP Request for an operation on the object with the key, response
// expected, in the version of the profile it goes to (a server may refuse
// a later one). Arguments are appended to args() with the cursor's
// writers, in 1.2 after the padding that puts them at a multiple of 8.
class GiopRequest {
 public:
  GiopRequest(guint32 request_id, const guint8 *key, gsize key_len, const char *operation,
              GIOP_VersionIndex version = GIOP_1_2);
  ~GiopRequest();
  GiopRequest(const GiopRequest &) = delete;
  GiopRequest &operator=(const GiopRequest &) = delete;

  SendBuffer *args();
  GBytes *message() const;  // the whole message, header first

 private:
  SendBuffer *buf_;
  GIOP_VersionIndex version_;
  bool args_ = false;
};

enum GiopReplyStatus {
  GIOP_REPLY_NO_EXCEPTION = 0,
  GIOP_REPLY_USER_EXCEPTION = 1,
  GIOP_REPLY_SYSTEM_EXCEPTION = 2,
  GIOP_REPLY_LOCATION_FORWARD = 3,
  GIOP_REPLY_LOCATION_FORWARD_PERM = 4,
  GIOP_REPLY_NEEDS_ADDRESSING_MODE = 5,
};

const char *giop_reply_status_name(guint32 status);

// A Reply message (header and body) read up to its body.
struct GiopReply {
  guint32 status = 0;
  RecvBuffer *body = nullptr;  // at the reply body; over the whole message
  std::string exception;       // for an exception: the repository id, escaped
  std::string detail;          // the short name; a system exception as system_exception_text says it
  GiopReply() = default;
  GiopReply(const GiopReply &) = delete;
  GiopReply &operator=(const GiopReply &) = delete;
  ~GiopReply() { giop_recv_buffer_unuse(body); }
};

// FALSE with error set when the message is not a GIOP Reply to the
// request id, or its header or exception is cut short.
gboolean giop_reply_parse(GBytes *message, guint32 request_id, GiopReply *out, GError **error);

// The object reference that ends a reply body (the return value or the
// last out argument, or the target of a forward), as the octets of an
// encapsulation; nil is a reference too. NULL with error set when it does
// not read.
GBytes *giop_reply_object(RecvBuffer *body, GError **error);

#endif
