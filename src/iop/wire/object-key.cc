#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

// A reference without a key writes the empty key, so that what it writes is
// still a well-formed profile.
void IOP_ObjectKey_marshal(CORBA_Object, SendBuffer *buf, const IOP_ObjectKey *key) {
  guint32 len = key ? key->_length : 0;
  cdr::put_ulong(buf, len);
  if (len) giop_send_buffer_append(buf, key->_buffer, len);
}

IOP_ObjectKey *IOP_ObjectKey_demarshal(RecvBuffer *buf) {
  guint32 len;
  if (!cdr::get_ulong(buf, &len) || !cdr::run_fits(buf, len)) return nullptr;
  auto *key = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  key->_maximum = key->_length = len;
  key->_buffer = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, len));
  key->_release = TRUE;
  if (len) cdr::copy_octets(key->_buffer, buf->read_pos, len);
  buf->read_pos += len;
  return key;
}
