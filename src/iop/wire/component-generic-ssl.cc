/*
 * Writes and reads a component whose data is one string, held in the record's service field; the
 * caller puts the length and the byte-order octet before it.
 */
#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

void IOP_TAG_GENERIC_SSL_SEC_TRANS_marshal(CORBA_Object, SendBuffer *buf,
                                           const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *component) {
  cdr::put_string(buf, component->service);
}

IOP_Component_rec *IOP_TAG_GENERIC_SSL_SEC_TRANS_demarshal(guint32 tag, RecvBuffer *buf) {
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  if (!view) return nullptr;
  char *service = cdr::get_string(view);
  // Given back before the null check, so that a failed read releases the view too.
  giop_recv_buffer_unuse(view);
  if (!service) return nullptr;
  auto *rec = iop::new_record<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec>(tag);
  rec->service = service;
  return reinterpret_cast<IOP_Component_rec *>(rec);
}
