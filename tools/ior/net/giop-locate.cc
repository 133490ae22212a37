#include "net/giop-locate.h"

#include <cstring>

#include "net/giop-message.h"
#include "net/system-exception.h"
#include "wire/cursor.h"

namespace cdr = ior::cursor;

namespace {
constexpr guint8 kLocateRequest = 3;
constexpr guint8 kMoreFragments = 2;  // header flags bit 1
constexpr guint16 kKeyAddr = 0;
}  // namespace

G_DEFINE_QUARK(ior-giop-error-quark, ior_giop_error)

bool ior_giop_error_tries_next(const GError *e) {
  return e->domain == IOR_GIOP_ERROR &&
         (e->code == IOR_GIOP_ERROR_CONNECTION || e->code == IOR_GIOP_ERROR_NO_ADDRESS ||
          e->code == IOR_GIOP_ERROR_REFUSED || e->code == IOR_GIOP_ERROR_TLS_HANDSHAKE ||
          e->code == IOR_GIOP_ERROR_TLS_UNTRUSTED);
}

gboolean ior_giop_fail(GError **error, IorGiopError code, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char *msg = g_strdup_vprintf(fmt, ap);
  va_end(ap);
  g_set_error_literal(error, IOR_GIOP_ERROR, code, msg);
  g_free(msg);
  return FALSE;
}

const char *giop_message_type_name(guint8 type) {
  static const char *const kNames[] = {"Request",         "Reply",        "CancelRequest", "LocateRequest",
                                       "LocateReply",     "CloseConnection", "MessageError", "Fragment"};
  return type < G_N_ELEMENTS(kNames) ? kNames[type] : "unknown";
}

const char *giop_locate_status_name(guint32 status) {
  static const char *const kNames[] = {"UNKNOWN_OBJECT",       "OBJECT_HERE",         "OBJECT_FORWARD",
                                       "OBJECT_FORWARD_PERM", "LOC_SYSTEM_EXCEPTION", "LOC_NEEDS_ADDRESSING_MODE"};
  return status < G_N_ELEMENTS(kNames) ? kNames[status] : "unknown status";
}

GBytes *giop_locate_request_build(GIOP_VersionIndex version, guint32 request_id, const guint8 *key, gsize key_len) {
  // The body's origin is the message's thirteenth octet; the header is 12
  // octets long, so alignment to 4 counts the same from either.
  SendBuffer *body = giop_send_buffer_new();
  cdr::put_ulong(body, request_id);
  if (version == GIOP_1_2) cdr::put_ushort(body, kKeyAddr);
  cdr::put_ulong(body, guint32(key_len));
  if (key_len) giop_send_buffer_append(body, key, key_len);

  GBytes *msg = giop_message_bytes(body, version, kLocateRequest);
  giop_send_buffer_free(body);
  return msg;
}

gboolean giop_header_parse(const guint8 header[12], guint8 *message_type, gboolean *little_endian, guint32 *body_len,
                           GError **error) {
  if (memcmp(header, "GIOP", 4) != 0) {
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_NOT_GIOP, "the reply is not GIOP (it begins %02x %02x %02x %02x)",
                header[0], header[1], header[2], header[3]);
    return FALSE;
  }
  if (header[4] != 1 || header[5] > 3) {
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_UNSUPPORTED, "the reply is GIOP %u.%u, which is not supported",
                header[4], header[5]);
    return FALSE;
  }
  // From 1.1 on, bit 1 of the flags says more fragments follow: what this
  // message holds is not all of it.
  if (header[5] >= 1 && (header[6] & kMoreFragments))
    return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply comes in fragments, which are not read");
  *little_endian = header[6] & 1;
  *message_type = header[7];
  guint32 size;
  memcpy(&size, header + 8, 4);
  *body_len = bool(*little_endian) == cdr::kHostLittle ? size : GUINT32_SWAP_LE_BE(size);
  return TRUE;
}

namespace {

// The forward IOR at the buffer's position, as an encapsulation: its
// byte-order octet and three of padding put the IOR at 4, as it lies in
// the body (at a multiple of 4), so every alignment inside it stays the
// same. NULL when it does not read.
GBytes *forward_at(const RecvBuffer *at, gboolean little_endian) {
  RecvBuffer probe = *at;
  probe.storage = nullptr;
  if (Brenk_demarshal_IOR(nullptr, &probe, nullptr, nullptr)) return nullptr;
  gsize n = gsize(probe.read_pos - at->read_pos);
  GByteArray *encaps = g_byte_array_sized_new(guint(4 + n));
  const guint8 head[4] = {guint8(little_endian ? 1 : 0), 0, 0, 0};
  g_byte_array_append(encaps, head, 4);
  g_byte_array_append(encaps, at->read_pos, guint(n));
  return g_byte_array_free_to_bytes(encaps);
}

}  // namespace

gboolean giop_locate_reply_parse(const guint8 *body, gsize len, gboolean little_endian, guint8 minor_version,
                                 guint32 request_id, LocateReply *out, GError **error) {
  RecvBuffer *buf = giop_recv_buffer_new(body, len, little_endian);
  guint32 id, status;
  gboolean ok = FALSE;
  out->forward = nullptr;
  out->exception.clear();
  if (!cdr::get_ulong(buf, &id) || !cdr::get_ulong(buf, &status)) {
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY,
                "the LocateReply is truncated (%" G_GSIZE_FORMAT " octets)", len);
  } else if (id != request_id) {
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY, "the LocateReply answers request %u, not %u", id,
                request_id);
  } else if (status > LOCATE_LOC_NEEDS_ADDRESSING_MODE) {
    g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY, "the LocateReply has an unknown status %u", status);
  } else {
    out->status = status;
    ok = TRUE;
    bool forward = status == LOCATE_OBJECT_FORWARD || status == LOCATE_OBJECT_FORWARD_PERM;
    if (forward || status == LOCATE_LOC_SYSTEM_EXCEPTION) {
      // The body right behind the status, where Combat writes it and
      // omniORB reads it (a 1.2 forward behind padding is a MARSHAL error
      // to omniORB); in 1.2, failing that, aligned to 8 from the message's
      // first octet (4 octets of padding here, the header being 12), as a
      // peer that aligns it as a Reply body writes it. Read unaligned, such
      // a body begins in the padding and fails.
      RecvBuffer aligned = *buf;
      aligned.storage = nullptr;
      bool padded = minor_version >= 2 && cdr::left(buf) >= 4;
      if (padded) aligned.read_pos += 4;
      const RecvBuffer *tries[2] = {buf, padded ? &aligned : nullptr};
      for (const RecvBuffer *at : tries) {
        if (!at) continue;
        if (forward) {
          out->forward = forward_at(at, little_endian);
          if (out->forward) break;
        } else {
          RecvBuffer probe = *at;
          probe.storage = nullptr;
          SystemException e;
          if (system_exception_read(&probe, &e)) {
            out->exception = system_exception_text(e);
            break;
          }
        }
      }
      if (forward && !out->forward) {
        g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY,
                    "the forward reference in the LocateReply is malformed");
        ok = FALSE;
      } else if (!forward && out->exception.empty()) {
        g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY,
                    "the system exception in the LocateReply is cut short");
        ok = FALSE;
      }
    }
  }
  giop_recv_buffer_unuse(buf);
  return ok;
}
