/*
 * Carries a component whose tag has no codec of its own as plain octets behind a length, without
 * opening an encapsulation or looking at its byte order.
 */
#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/wire/cdr.h"

// Behind its length, unchanged, so that it reads back as it came.
void IOP_UnknownComponent_marshal(CORBA_Object, SendBuffer *buf, const IOP_UnknownComponent_rec *component) {
  iop::cdr::put_ulong(buf, component->component_data._length);
  if (component->component_data._length)
    giop_send_buffer_append(buf, component->component_data._buffer, component->component_data._length);
}

IOP_Component_rec *IOP_UnknownComponent_demarshal(guint32 tag, RecvBuffer *buf) {
  CORBA_sequence_CORBA_octet data;
  // Read before the record is made, so a failed read leaves no record to free.
  if (!iop::cdr::get_raw_octets(buf, &data)) return nullptr;
  auto *rec = iop::new_record<IOP_UnknownComponent_rec>(tag);
  rec->component_data = data;
  return reinterpret_cast<IOP_Component_rec *>(rec);
}
