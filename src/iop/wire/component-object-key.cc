#include "iop/iop-internal.h"
#include "iop/list-builder.h"

// The reference's key, never the record's: a local list carries none.
void IOP_TAG_COMPLETE_OBJECT_KEY_marshal(CORBA_Object obj, SendBuffer *buf, const IOP_TAG_COMPLETE_OBJECT_KEY_rec *) {
  IOP_ObjectKey_marshal(obj, buf, obj->object_key);
}

// The component's data is the key's own octet sequence, with no byte-order
// octet: it is read from the list's buffer.
IOP_Component_rec *IOP_TAG_COMPLETE_OBJECT_KEY_demarshal(guint32 tag, RecvBuffer *buf) {
  IOP_ObjectKey *key = IOP_ObjectKey_demarshal(buf);
  if (!key) return nullptr;
  auto *rec = iop::new_record<IOP_TAG_COMPLETE_OBJECT_KEY_rec>(tag);
  rec->object_key = key;
  return reinterpret_cast<IOP_Component_rec *>(rec);
}
