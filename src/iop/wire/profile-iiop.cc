#include <cstring>

#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"
#include "iop/wire/version.h"

namespace cdr = iop::cdr;

namespace {

// The key before the kept octets may now be another, of another length. A
// reader looks for a component list at the next multiple of 4 behind the
// key, so what lay there stays there: the octets before it, padding to
// that reader, are made to fit the new key, and the rest follows aligned as
// it came. Behind a key that ends as the old one did, every octet goes back
// as it came. The encapsulation begins at a multiple of 4.
void put_trailing_octets(SendBuffer *buf, const IOP_TAG_INTERNET_IOP_rec *profile) {
  const CORBA_sequence_CORBA_octet &tail = profile->trailing_octets;
  const guint32 padding = MIN(guint32(-profile->trailing_phase & 3u), tail._length);
  const guint32 now = guint32(giop_send_buffer_padding(buf, 4));
  if (padding == tail._length || padding == now) {
    giop_send_buffer_append(buf, tail._buffer, tail._length);
    return;
  }
  static const guint8 kZeros[3] = {};
  giop_send_buffer_append(buf, kZeros, now);
  giop_send_buffer_append(buf, tail._buffer + padding, tail._length - padding);
}

// A profile that keeps octets behind its key, read in the other byte order
// than the host's: its byte-order octet, and its numbers swapped. Only the
// fields of a 1.0 profile stand before those octets.
void put_in_order_read(CORBA_Object obj, SendBuffer *buf, const IOP_TAG_INTERNET_IOP_rec *profile) {
  const guint8 order = profile->trailing_little_endian ? 1 : 0;
  giop_send_buffer_append(buf, &order, 1);
  iop::wire::put_version(buf, profile->iiop_version);
  const char *host = profile->host ? profile->host : "";
  cdr::put_ulong(buf, GUINT32_SWAP_LE_BE(guint32(strlen(host) + 1)));
  giop_send_buffer_append(buf, host, strlen(host) + 1);
  const guint16 port = GUINT16_SWAP_LE_BE(profile->port);
  giop_send_buffer_align(buf, 2);
  giop_send_buffer_append(buf, &port, 2);
  const IOP_ObjectKey *key = obj->object_key;
  const guint32 len = key ? key->_length : 0;
  cdr::put_ulong(buf, GUINT32_SWAP_LE_BE(len));
  if (len) giop_send_buffer_append(buf, key->_buffer, len);
  put_trailing_octets(buf, profile);
}

}  // namespace

void IOP_TAG_INTERNET_IOP_marshal(CORBA_Object obj, SendBuffer *buf, const IOP_TAG_INTERNET_IOP_rec *profile) {
  if (profile->trailing_octets._length && bool(profile->trailing_little_endian) != (G_BYTE_ORDER == G_LITTLE_ENDIAN)) {
    put_in_order_read(obj, buf, profile);
    return;
  }
  cdr::put_byte_order(buf);
  iop::wire::put_version(buf, profile->iiop_version);
  cdr::put_string(buf, profile->host);
  cdr::put_ushort(buf, profile->port);
  IOP_ObjectKey_marshal(obj, buf, obj->object_key);
  // Octets that came behind a 1.0 profile's key and were no component list
  // go back as they came, where the list would stand.
  if (profile->trailing_octets._length) {
    put_trailing_octets(buf, profile);
    return;
  }
  // A 1.0 profile with nothing to carry ends at its key, where other ORBs'
  // readers expect it to end, unless it came with an empty list there.
  if (profile->iiop_version == GIOP_1_0 && !profile->components && !profile->empty_list_behind_key) return;
  // Written for 1.0 too: the ORB's own 1.0 profile (an IPv4 server with SSL
  // only) has its SSL port in a component.
  IOP_components_marshal(obj, buf, profile->components);
}

namespace {

// A standard 1.0 profile ends with its key. Octets behind it are read as a
// component list when they read as one (the module's own 1.0 profiles carry
// one when they have components; an empty one is remembered, to be written
// back); otherwise they are kept as they came, so that the reference stays
// readable and is passed on unchanged.
void read_after_1_0_key(RecvBuffer *view, IOP_TAG_INTERNET_IOP_rec *rec) {
  if (cdr::left(view) == 0) return;
  RecvBuffer probe = *view;
  if (!IOP_components_demarshal(&probe, &rec->components)) {
    rec->empty_list_behind_key = rec->components == nullptr;
    return;
  }
  CORBA_sequence_CORBA_octet &tail = rec->trailing_octets;
  tail._maximum = tail._length = guint32(cdr::left(view));
  tail._buffer = static_cast<guint8 *>(g_memdup2(view->read_pos, tail._length));
  tail._release = FALSE;
  // The view's alignment origin lies at a multiple-of-8 address.
  rec->trailing_phase = guint8(reinterpret_cast<guintptr>(view->read_pos) & 3u);
  rec->trailing_little_endian = cdr::little_endian(view);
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
