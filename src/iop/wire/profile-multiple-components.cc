/*
 * Handles a profile that holds nothing but a component list in an encapsulation; when writing,
 * IOP_profile_marshal has already put the length and the byte-order octet.
 */
#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/wire/cdr.h"

void IOP_TAG_MULTIPLE_COMPONENTS_marshal(CORBA_Object obj, SendBuffer *buf,
                                         const IOP_TAG_MULTIPLE_COMPONENTS_rec *profile) {
  IOP_components_marshal(obj, buf, profile->components);
}

IOP_Profile_rec *IOP_TAG_MULTIPLE_COMPONENTS_demarshal(guint32 tag, RecvBuffer *buf) {
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  if (!view) return nullptr;
  GSList *components;
  // On TRUE the list is null, so the early return below has nothing to free.
  gboolean failed = IOP_components_demarshal(view, &components);
  giop_recv_buffer_unuse(view);
  if (failed) return nullptr;
  auto *rec = iop::new_record<IOP_TAG_MULTIPLE_COMPONENTS_rec>(tag);
  rec->components = components;
  return reinterpret_cast<IOP_Profile_rec *>(rec);
}
