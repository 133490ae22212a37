#include "iop/iop-profiles.h"

#include <cstring>

#include "iop/iop-assert.h"
#include "iop/iop-internal.h"
#include "iop/services/absent-string.h"

using iop::or_empty;

namespace {

// "<prefix><name>:0x<port in hex> '<key text>'", with the reference's key
// (shown empty for a reference without one), made in one block of exactly
// its size: a growable string and a second one for the key cost four
// allocations a profile, most of describing a long reference.
char *endpoint_text(const char *prefix, const char *name, guint port, const IOP_ObjectKey *key) {
  static const char kHex[] = "0123456789abcdef";
  const gsize prefix_len = strlen(prefix), name_len = strlen(name);
  char digits[8];
  gsize n_digits = 0;
  do {
    digits[n_digits++] = kHex[port & 15];
    port >>= 4;
  } while (port);
  const gsize key_len = key ? 2 * gsize(key->_length) : 0;
  auto *text = static_cast<char *>(g_malloc(prefix_len + name_len + 3 + n_digits + 2 + key_len + 2));
  char *p = text;
  memcpy(p, prefix, prefix_len), p += prefix_len;
  memcpy(p, name, name_len), p += name_len;
  memcpy(p, ":0x", 3), p += 3;
  while (n_digits) *p++ = digits[--n_digits];
  *p++ = ' ';
  *p++ = '\'';
  if (key) p = IOP_ObjectKey_dump_into(key, p);
  *p++ = '\'';
  *p = '\0';
  return text;
}

}  // namespace

char *IOP_profile_dump(CORBA_Object obj, gconstpointer profile) {
  auto *p = static_cast<const IOP_Profile_rec *>(profile);
  if (p->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile);
    IOP_ASSERT(!iiop->object_key);
    return endpoint_text("P-IIOP ", or_empty(iiop->host), iiop->port, obj->object_key);
  }
  if (p->tag == IOP_TAG_GENERIC_IOP) {
    auto *giop = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile);
    return g_strconcat("P-GIOP ", or_empty(giop->protocol_name), ":", or_empty(giop->service), ":",
                       or_empty(giop->host), nullptr);
  }
  if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
    auto *os = static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile);
    IOP_ASSERT(!os->object_key);
    return endpoint_text("P-OS ", or_empty(os->socket_path), os->ip6_port, obj->object_key);
  }
  return g_strdup("P-<None>");
}
