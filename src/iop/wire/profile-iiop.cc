#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"
#include "iop/wire/version.h"

namespace cdr = iop::cdr;

void IOP_TAG_INTERNET_IOP_marshal(CORBA_Object obj, SendBuffer *buf, const IOP_TAG_INTERNET_IOP_rec *profile) {
  iop::wire::put_version(buf, profile->iiop_version);
  cdr::put_string(buf, profile->host);
  cdr::put_ushort(buf, profile->port);
  IOP_ObjectKey_marshal(obj, buf, obj->object_key);
  // Written for 1.0 too, where readers skip it with the encapsulation.
  IOP_components_marshal(obj, buf, profile->components);
}

IOP_Profile_rec *IOP_TAG_INTERNET_IOP_demarshal(guint32 tag, RecvBuffer *buf) {
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  if (!view) return nullptr;
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });

  GIOP_VersionIndex version;
  if (!iop::wire::get_version(view, &version)) return nullptr;
  auto *rec = iop::new_record<IOP_TAG_INTERNET_IOP_rec>(tag);
  rec->iiop_version = version;
  iop::ScopeExit drop([rec] { IOP_profile_free(reinterpret_cast<IOP_Profile_rec *>(rec)); });

  if (!(rec->host = cdr::get_string(view)) || !cdr::get_ushort(view, &rec->port) ||
      !(rec->object_key = IOP_ObjectKey_demarshal(view)))
    return nullptr;
  // A 1.0 profile has no components; a list behind its key is skipped.
  if (version != GIOP_1_0 && IOP_components_demarshal(view, &rec->components)) return nullptr;

  drop.release();
  return reinterpret_cast<IOP_Profile_rec *>(rec);
}
