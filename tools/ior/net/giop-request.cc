#include "net/giop-request.h"

#include <cstring>

#include "common/text-escape.h"
#include "net/giop-locate.h"
#include "net/giop-message.h"
#include "net/system-exception.h"
#include "wire/cursor.h"
#include "wire/walk.h"

namespace cdr = ior::cursor;

namespace {

constexpr guint8 kRequest = 0, kReply = 1;
constexpr guint8 kResponseExpected = 3;  // SYNC_WITH_TARGET: a reply for every request
constexpr guint16 kKeyAddr = 0;

// Passes over a run of octets whose length comes off the wire.
bool skip_octets(RecvBuffer *b) {
  CORBA_sequence_CORBA_octet seq{};
  if (!cdr::get_raw_octets(b, &seq)) return false;
  g_free(seq._buffer);
  return true;
}

bool skip_service_contexts(RecvBuffer *b) {
  guint32 n;
  if (!cdr::get_ulong(b, &n) || n > cdr::left(b) / 8) return false;
  for (guint32 i = 0; i < n; i++) {
    guint32 id;
    if (!cdr::get_ulong(b, &id) || !skip_octets(b)) return false;
  }
  return true;
}

bool exception_id(RecvBuffer *b, std::string *out) {
  char *id = cdr::get_string(b);
  if (!id) return false;
  *out = text_escape(id);
  g_free(id);
  return true;
}

}  // namespace

GiopRequest::GiopRequest(guint32 request_id, const guint8 *key, gsize key_len, const char *operation,
                         GIOP_VersionIndex version)
    : buf_(giop_send_buffer_new()), version_(version) {
  // The buffer's alignment counts from the body, the message's thirteenth
  // octet: the same as from the message for anything up to 4 octets.
  static const guint8 kReserved[3] = {};
  if (version == GIOP_1_2) {
    cdr::put_ulong(buf_, request_id);
    giop_send_buffer_append(buf_, &kResponseExpected, 1);
    giop_send_buffer_append(buf_, kReserved, 3);
    cdr::put_ushort(buf_, kKeyAddr);
  } else {
    // 1.0 and 1.1: the service contexts first, a boolean for the
    // response, three reserved octets in 1.1 only.
    static const guint8 kTrue = 1;
    cdr::put_ulong(buf_, 0);
    cdr::put_ulong(buf_, request_id);
    giop_send_buffer_append(buf_, &kTrue, 1);
    if (version == GIOP_1_1) giop_send_buffer_append(buf_, kReserved, 3);
  }
  cdr::put_ulong(buf_, guint32(key_len));
  if (key_len) giop_send_buffer_append(buf_, key, key_len);
  cdr::put_string(buf_, operation);
  cdr::put_ulong(buf_, 0);  // 1.2: no service contexts; before it, an empty principal
}

GiopRequest::~GiopRequest() { giop_send_buffer_free(buf_); }

SendBuffer *GiopRequest::args() {
  if (!args_ && version_ == GIOP_1_2) {
    // GIOP 1.2 puts a request's arguments at a multiple of 8 from the
    // message's first octet, 12 octets before the buffer's origin.
    static const guint8 kZeros[8] = {};
    giop_send_buffer_append(buf_, kZeros, (8 - (12 + buf_->header.message_size) % 8) % 8);
  }
  args_ = true;
  return buf_;
}

GBytes *GiopRequest::message() const { return giop_message_bytes(buf_, version_, kRequest); }

const char *giop_reply_status_name(guint32 status) {
  static const char *const kNames[] = {"NO_EXCEPTION",     "USER_EXCEPTION",      "SYSTEM_EXCEPTION",
                                       "LOCATION_FORWARD", "LOCATION_FORWARD_PERM", "NEEDS_ADDRESSING_MODE"};
  return status < G_N_ELEMENTS(kNames) ? kNames[status] : "unknown";
}

gboolean giop_reply_parse(GBytes *message, guint32 request_id, GiopReply *out, GError **error) {
  gsize len;
  auto *data = static_cast<const guint8 *>(g_bytes_get_data(message, &len));
  guint8 type;
  gboolean le;
  guint32 body_len;
  if (len < 12 || !giop_header_parse(data, &type, &le, &body_len, error)) return len < 12 ? ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "no GIOP header") : FALSE;
  if (type != kReply) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the server answered with a %s message, not a Reply", giop_message_type_name(type));
  if (body_len != len - 12) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply's header gives %u octets, not %" G_GSIZE_FORMAT, body_len, len - 12);
  giop_recv_buffer_unuse(out->body);
  // Over the whole message, so that alignment counts from its first octet.
  out->body = giop_recv_buffer_new(data, len, le);
  RecvBuffer *b = out->body;
  guint32 magic, flags, size, id, status;
  bool ok = cdr::get_ulong(b, &magic) && cdr::get_ulong(b, &flags) && cdr::get_ulong(b, &size);
  if (data[5] >= 2) {
    ok = ok && cdr::get_ulong(b, &id) && cdr::get_ulong(b, &status) && skip_service_contexts(b);
    cdr::align(b, 8);  // the body, when there is one
  } else {
    ok = ok && skip_service_contexts(b) && cdr::get_ulong(b, &id) && cdr::get_ulong(b, &status);
  }
  if (!ok) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply's header is cut short (%" G_GSIZE_FORMAT " octets)", len);
  if (id != request_id) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply answers request %u, not %u", id, request_id);
  if (status > GIOP_REPLY_NEEDS_ADDRESSING_MODE) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply has an unknown status %u", status);
  out->status = status;
  if (status == GIOP_REPLY_USER_EXCEPTION) {
    if (!exception_id(b, &out->exception)) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the user exception's repository id does not read");
    out->detail = exception_short_name(out->exception);
  } else if (status == GIOP_REPLY_SYSTEM_EXCEPTION) {
    SystemException e;
    if (!system_exception_read(b, &e)) return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the system exception is cut short");
    out->exception = e.id;
    out->detail = system_exception_text(e);
  }
  return TRUE;
}

GBytes *giop_reply_object(RecvBuffer *body, GError **error) {
  cdr::align(body, 4);
  gsize left = cdr::left(body);
  if (left < 8) {
    ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply ends before its object reference (%" G_GSIZE_FORMAT " octets left)", left);
    return nullptr;
  }
  // As an encapsulation: a byte-order octet and three of padding put the
  // reference at 4, as it lies in the body, so every alignment inside it
  // stays where it was.
  GByteArray *encaps = g_byte_array_sized_new(guint(4 + left));
  const guint8 head[4] = {guint8(cdr::little_endian(body) ? 1 : 0), 0, 0, 0};
  g_byte_array_append(encaps, head, 4);
  g_byte_array_append(encaps, body->read_pos, guint(left));
  ior::wire::Tree t = ior::wire::walk(encaps->data, encaps->len, ior::wire::Detail::kSummary);
  if (!t.ok()) {
    ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the object reference in the reply does not read: %s", t.stop_message().c_str());
    g_byte_array_free(encaps, TRUE);
    return nullptr;
  }
  gsize end = encaps->len;
  for (const ior::wire::Node &n : t.nodes)
    if (n.role == ior::wire::Role::kBehind) end = MIN(end, n.offset);
  g_byte_array_set_size(encaps, guint(end));
  return g_byte_array_free_to_bytes(encaps);
}
