/*
 * Turns object references into "IOR:" text and back. On the way out, the reference is marshalled
 * into a send buffer behind a byte-order octet, and each octet becomes two hex digits. On the way
 * in, the text is decoded to octets first, which are then read as an encapsulation. Failures of
 * the reading side share one GError domain.
 */
#include "platform/objref.h"

#include <array>
#include <cstring>

#include "iop/iop-profiles.h"

G_DEFINE_QUARK(brenk-ior-error-quark, Brenk_ior_error)

void Brenk_IOR_marshal(SendBuffer *buf, CORBA_Object obj, const char *type_id) {
  giop_send_buffer_append_string(buf, type_id ? type_id : "");
  guint32 count = g_slist_length(obj->profile_list);
  giop_send_buffer_append_aligned(buf, &count, 4);
  for (GSList *l = obj->profile_list; l; l = l->next) IOP_profile_marshal(obj, buf, l->data);
}

// The result is released with g_free. With a NULL type id and no profiles the buffer holds 16
// octets: the byte-order octet, 3 of padding, length 1, the NUL, 3 of padding and count 0. On a
// little-endian host that gives IOR:01000000010000000000000000000000.
char *Brenk_object_to_string(CORBA_Object obj, const char *type_id) {
  SendBuffer *buf = giop_send_buffer_new();
  // The encapsulation's origin is its byte-order octet, the first octet of
  // the buffer, so the buffer's own alignment is the encapsulation's.
  giop_send_buffer_append(buf, &buf->header.flags, 1);
  Brenk_IOR_marshal(buf, obj, type_id);

  GBytes *bytes = giop_send_buffer_to_bytes(buf);
  giop_send_buffer_free(buf);
  gsize n;
  auto *octets = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
  static const char kHex[] = "0123456789abcdef";
  char *out = static_cast<char *>(g_malloc(4 + 2 * n + 1));
  memcpy(out, "IOR:", 4);
  for (gsize i = 0; i < n; i++) {
    out[4 + 2 * i] = kHex[octets[i] >> 4];
    out[4 + 2 * i + 1] = kHex[octets[i] & 15];
  }
  out[4 + 2 * n] = '\0';
  g_bytes_unref(bytes);
  return out;
}

namespace {

// Each character's value as a hex digit, or -1.
constexpr auto kHexValue = [] {
  // The array starts out as zeros, which would pass for the digit 0, so -1 goes in before the
  // digits do.
  std::array<gint8, 256> t{};
  for (auto &v : t) v = -1;
  for (int c = 0; c < 10; c++) t['0' + c] = gint8(c);
  for (int c = 0; c < 6; c++) t['a' + c] = t['A' + c] = gint8(10 + c);
  return t;
}();

}  // namespace

GBytes *Brenk_string_to_octets(const char *str, GError **error) {
  const char *start = str;
  while (g_ascii_isspace(*start)) start++;
  const char *end = start + strlen(start);
  while (end > start && g_ascii_isspace(end[-1])) end--;
  if (end - start < 4 || g_ascii_strncasecmp(start, "IOR:", 4) != 0) {
    g_set_error(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_NOT_IOR, "not a stringified reference (no \"IOR:\" prefix)");
    return nullptr;
  }
  const char *hex = start + 4;
  gsize digits = gsize(end - hex);
  if (digits == 0) {
    g_set_error(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_NOT_IOR, "no octets behind \"IOR:\"");
    return nullptr;
  }
  // One pass over the digits, each looked up in a table; the first that is
  // not a hex digit is named by its place.
  gsize n = digits / 2;
  // The spare octet takes a last unpaired digit: with 3 digits n is 1, and the third is written to
  // octets[1] before the odd length is rejected.
  auto *octets = static_cast<guint8 *>(g_malloc(n + 1));
  for (gsize i = 0; i < digits; i++) {
    gint8 v = kHexValue[guchar(hex[i])];
    if (v < 0) {
      g_free(octets);
      guchar c = guchar(hex[i]);
      if (g_ascii_isprint(c))
        g_set_error(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_BAD_HEX, "'%c' at position %" G_GSIZE_FORMAT " is not a hex digit",
                    c, gsize(hex + i - str));
      else
        g_set_error(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_BAD_HEX,
                    "character 0x%02x at position %" G_GSIZE_FORMAT " is not a hex digit", c, gsize(hex + i - str));
      return nullptr;
    }
    if (i % 2)
      octets[i / 2] = guint8(octets[i / 2] << 4 | v);
    else
      octets[i / 2] = guint8(v);
  }
  // Checked after the loop, so a bad character wins over an odd count: IOR:0g1 is reported for the
  // g at position 5.
  if (digits % 2) {
    g_free(octets);
    g_set_error(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_ODD_LENGTH, "odd number of hex digits (%" G_GSIZE_FORMAT ")", digits);
    return nullptr;
  }
  return g_bytes_new_take(octets, n);
}

gboolean Brenk_string_to_object(const char *str, char **type_id, GSList **profiles, GError **error) {
  GBytes *bytes = Brenk_string_to_octets(str, error);
  if (!bytes) return FALSE;
  gsize n;
  auto *octets = static_cast<const guint8 *>(g_bytes_get_data(bytes, &n));
  // n is at least 1 here, since no digits or a single one has already failed, so this is not the
  // empty case that yields NULL.
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(octets, n);
  g_bytes_unref(bytes);
  char *id = nullptr;
  GSList *list = nullptr;
  // A true result means failure, the reverse of what this function returns.
  gboolean failed = Brenk_demarshal_IOR(nullptr, buf, &id, &list);
  if (failed) {
    giop_recv_buffer_unuse(buf);
    g_set_error(error, BRENK_IOR_ERROR, BRENK_IOR_ERROR_MALFORMED, "malformed IOR");
    return FALSE;
  }
  // The type id lies in the buffer's octets: copy it before they go. The nil
  // reference leaves it unset.
  if (type_id)
    *type_id = g_strdup(id ? id : "");
  // The caller takes the list over; without a taker it is released here.
  if (profiles)
    *profiles = list;
  else
    IOP_delete_profiles(nullptr, &list);
  giop_recv_buffer_unuse(buf);
  return TRUE;
}
