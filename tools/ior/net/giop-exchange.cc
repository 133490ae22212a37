#include "net/giop-exchange.h"

namespace {

gboolean read_reply(const NetLink &link, gint64 deadline, double timeout_s, guint32 max_body, GBytes **reply, GError **error) {
  guint8 header[12];
  int rc = ior_net_recv(link, header, sizeof header, deadline);
  if (rc != 0) return ior_net_recv_failed(link, rc, true, timeout_s, "", error);
  guint8 type;
  gboolean le;
  guint32 body_len;
  if (!giop_header_parse(header, &type, &le, &body_len, error)) return FALSE;
  if (body_len > max_body)
    return ior_giop_fail(error, IOR_GIOP_ERROR_BAD_REPLY, "the reply claims %u octets, more than the %u a reply may hold here", body_len, max_body);
  // Held to max_body, which the caller sizes for what it asked.
  GByteArray *msg = g_byte_array_sized_new(12 + body_len);
  g_byte_array_append(msg, header, 12);
  g_byte_array_set_size(msg, 12 + body_len);
  rc = ior_net_recv(link, msg->data + 12, body_len, deadline);
  if (rc != 0) {
    g_byte_array_free(msg, TRUE);
    return ior_net_recv_failed(link, rc, false, timeout_s, "", error);
  }
  *reply = g_byte_array_free_to_bytes(msg);
  return TRUE;
}

}  // namespace

gboolean giop_exchange(const PingTarget *t, GBytes *request, double timeout_s, guint32 max_body, GBytes **reply,
                       GError **error) {
  gint64 deadline = g_get_monotonic_time() + gint64(timeout_s * G_USEC_PER_SEC);
  *reply = nullptr;
  NetLink link;
  if (!ior_net_open(t, deadline, &link, nullptr, error)) return FALSE;
  gsize n;
  auto *octets = static_cast<const guint8 *>(g_bytes_get_data(request, &n));
  gboolean ok = ior_net_send(link, octets, n, deadline)
                    ? read_reply(link, deadline, timeout_s, max_body, reply, error)
                    : ior_net_send_failed(link, error);
  ior_net_close(&link);
  return ok;
}
