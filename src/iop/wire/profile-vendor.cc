/*
 * Writes and reads a profile of two fixed octets, a socket path, a port and an object key, in that
 * order. The key written is the object's own, while reading stores the key it finds in the record.
 */
#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

namespace {
const guint8 kVendorOctets[2] = {0x01, 0x02};
}

void IOP_TAG_BRENK_SPECIFIC_marshal(CORBA_Object obj, SendBuffer *buf, const IOP_TAG_BRENK_SPECIFIC_rec *profile) {
  giop_send_buffer_append(buf, kVendorOctets, 2);
  cdr::put_string(buf, profile->socket_path);
  cdr::put_ushort(buf, profile->ip6_port);
  IOP_ObjectKey_marshal(obj, buf, obj->object_key);
}

IOP_Profile_rec *IOP_TAG_BRENK_SPECIFIC_demarshal(guint32 tag, RecvBuffer *buf) {
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  if (!view) return nullptr;
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });

  // The two octets behind the byte-order octet are passed over unread:
  // whatever they hold, the profile is read.
  if (!cdr::fits(view, 2)) return nullptr;
  view->read_pos += 2;
  char *path = cdr::get_string(view);
  if (!path) return nullptr;
  auto *rec = iop::new_record<IOP_TAG_BRENK_SPECIFIC_rec>(tag);
  rec->socket_path = path;
  // The record holds the path from here on, so a port or key that fails to read drops the
  // half-filled record through this guard. It is released only when the record is complete.
  iop::ScopeExit drop([rec] { IOP_profile_free(reinterpret_cast<IOP_Profile_rec *>(rec)); });

  if (!cdr::get_ushort(view, &rec->ip6_port) || !(rec->object_key = IOP_ObjectKey_demarshal(view))) return nullptr;

  drop.release();
  return reinterpret_cast<IOP_Profile_rec *>(rec);
}
