#include "net/giop-locate.h"

#include <cstring>

#include "net/giop-message.h"
#include "wire/cursor.h"

namespace cdr = ior::cursor;

namespace {
constexpr guint8 kLocateRequest = 3;
constexpr guint8 kLocateReply = 4;
constexpr guint16 kKeyAddr = 0;
}  // namespace

G_DEFINE_QUARK(ior-giop-error-quark, ior_giop_error)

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
  *little_endian = header[6] & 1;
  *message_type = header[7];
  guint32 size;
  memcpy(&size, header + 8, 4);
  *body_len = bool(*little_endian) == cdr::kHostLittle ? size : GUINT32_SWAP_LE_BE(size);
  return TRUE;
}

gboolean giop_locate_reply_parse(const guint8 *body, gsize len, gboolean little_endian, guint32 request_id,
                                 LocateReply *out, GError **error) {
  RecvBuffer *buf = giop_recv_buffer_new(body, len, little_endian);
  guint32 id, status;
  gboolean ok = FALSE;
  out->forward = nullptr;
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
    if (status == LOCATE_OBJECT_FORWARD || status == LOCATE_OBJECT_FORWARD_PERM) {
      // The forward IOR lies in the body at a multiple of 4; as an
      // encapsulation it starts at offset 4 behind the byte-order octet and
      // three padding octets, so every alignment inside it stays the same.
      guint8 *ior = buf->read_pos;
      RecvBuffer probe = *buf;
      probe.storage = nullptr;
      if (Brenk_demarshal_IOR(nullptr, &probe, nullptr, nullptr)) {
        g_set_error(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_BAD_REPLY,
                    "the forward reference in the LocateReply is malformed");
        ok = FALSE;
      } else {
        gsize n = gsize(probe.read_pos - ior);
        GByteArray *encaps = g_byte_array_sized_new(guint(4 + n));
        const guint8 head[4] = {guint8(little_endian ? 1 : 0), 0, 0, 0};
        g_byte_array_append(encaps, head, 4);
        g_byte_array_append(encaps, ior, guint(n));
        out->forward = g_byte_array_free_to_bytes(encaps);
      }
    }
  }
  (void)kLocateReply;
  giop_recv_buffer_unuse(buf);
  return ok;
}
