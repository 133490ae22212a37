#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/wire/cdr.h"

// The octets go back exactly as they came, behind the length that
// IOP_profile_marshal reserved: no byte-order octet of ours, nothing
// converted.
void IOP_UnknownProfile_marshal(CORBA_Object, SendBuffer *buf, const IOP_UnknownProfile_rec *profile) {
  if (profile->profile_data._length)
    giop_send_buffer_append(buf, profile->profile_data._buffer, profile->profile_data._length);
}

IOP_Profile_rec *IOP_UnknownProfile_demarshal(guint32 tag, RecvBuffer *buf) {
  CORBA_sequence_CORBA_octet data;
  if (!iop::cdr::get_raw_octets(buf, &data)) return nullptr;
  auto *rec = iop::new_record<IOP_UnknownProfile_rec>(tag);
  rec->profile_data = data;
  return reinterpret_cast<IOP_Profile_rec *>(rec);
}
