#include "net/giop-message.h"

GBytes *giop_message_bytes(const SendBuffer *body, GIOP_VersionIndex version, guint8 message_type) {
  GIOPMsgHeader header = body->header;
  header.version[0] = giop_version_ids[version][0];
  header.version[1] = giop_version_ids[version][1];
  header.message_type = message_type;
  guint32 size = body->header.message_size;
  GByteArray *msg = g_byte_array_sized_new(12 + size);
  g_byte_array_append(msg, header.magic, 4);
  g_byte_array_append(msg, header.version, 2);
  g_byte_array_append(msg, &header.flags, 1);  // 1.0's byte_order octet is the same bit
  g_byte_array_append(msg, &header.message_type, 1);
  g_byte_array_append(msg, reinterpret_cast<const guint8 *>(&size), 4);  // native order, as flags say
  GBytes *octets = giop_send_buffer_to_bytes(body);
  gsize n;
  auto *p = static_cast<const guint8 *>(g_bytes_get_data(octets, &n));
  g_byte_array_append(msg, p, guint(n));
  g_bytes_unref(octets);
  return g_byte_array_free_to_bytes(msg);
}
