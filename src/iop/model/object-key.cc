#include "iop/iop-profiles.h"

#include <cstring>

#include "iop/iop-internal.h"

gboolean IOP_ObjectKey_equal(const IOP_ObjectKey *a, const IOP_ObjectKey *b) {
  if (a->_length != b->_length) return FALSE;
  return a->_length == 0 || memcmp(a->_buffer, b->_buffer, a->_length) == 0;
}

// Each octet counts as a signed char, as the ORB's peers have always hashed
// keys: 0xFF adds -1, not 255.
guint32 IOP_mem_hash(gconstpointer data, guint32 len) {
  auto *p = static_cast<const gint8 *>(data);
  guint32 h = 0;
  for (guint32 i = 0; i < len; i++) h = h * 31u + guint32(gint32(p[i]));
  return h;
}

guint32 IOP_ObjectKey_hash(const IOP_ObjectKey *key) { return IOP_mem_hash(key->_buffer, key->_length); }

IOP_ObjectKey *IOP_ObjectKey_copy(const IOP_ObjectKey *key) {
  if (!key) return nullptr;
  auto *copy = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  copy->_maximum = copy->_length = key->_length;
  copy->_buffer = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, key->_length));
  copy->_release = TRUE;
  if (key->_length) memcpy(copy->_buffer, key->_buffer, key->_length);
  return copy;
}

// Each octet as printf's "%2x" gives it (lower-case, padded with a blank,
// so 0x0a is " a"), written from a table: one printf per octet made this
// the slowest part of describing a profile.
char *IOP_ObjectKey_dump_into(const IOP_ObjectKey *key, char *out) {
  static const char kHex[] = "0123456789abcdef";
  for (guint32 i = 0; i < key->_length; i++) {
    guint8 v = key->_buffer[i];
    *out++ = v >> 4 ? kHex[v >> 4] : ' ';
    *out++ = kHex[v & 15];
  }
  return out;
}

char *IOP_ObjectKey_dump(const IOP_ObjectKey *key) {
  auto *text = static_cast<char *>(g_malloc(2 * gsize(key->_length) + 1));
  *IOP_ObjectKey_dump_into(key, text) = '\0';
  return text;
}
