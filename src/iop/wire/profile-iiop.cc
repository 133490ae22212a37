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
  // Octets that came behind a 1.0 profile's key and were no component list
  // go back as they came, where the list would stand.
  if (profile->trailing_octets._length) {
    giop_send_buffer_append(buf, profile->trailing_octets._buffer, profile->trailing_octets._length);
    return;
  }
  // Written for 1.0 too: the ORB's own 1.0 profile (an IPv4 server with SSL
  // only) has its SSL port in a component.
  IOP_components_marshal(obj, buf, profile->components);
}

namespace {

// A standard 1.0 profile ends with its key. Octets behind it are read as a
// component list when they read as one (the module's own 1.0 profiles carry
// one); otherwise they are kept as they came, so that the reference stays
// readable and is passed on unchanged.
void read_after_1_0_key(RecvBuffer *view, IOP_TAG_INTERNET_IOP_rec *rec) {
  if (cdr::left(view) == 0) return;
  RecvBuffer probe = *view;
  if (!IOP_components_demarshal(&probe, &rec->components)) return;
  CORBA_sequence_CORBA_octet &tail = rec->trailing_octets;
  tail._maximum = tail._length = guint32(cdr::left(view));
  tail._buffer = static_cast<guint8 *>(g_memdup2(view->read_pos, tail._length));
  tail._release = FALSE;
}

}  // namespace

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
  if (version == GIOP_1_0)
    read_after_1_0_key(view, rec);
  else if (IOP_components_demarshal(view, &rec->components))
    return nullptr;

  drop.release();
  return reinterpret_cast<IOP_Profile_rec *>(rec);
}
