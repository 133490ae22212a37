#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

namespace {
// The module's own layout: two ulongs and a ushort, one behind the other.
constexpr gsize kSslBodyOctets = 10;
// The standard layout other ORBs write: three ushorts, each aligned to 2,
// behind the byte-order octet.
constexpr gsize kStandardSslEncapsulation = 8;
}  // namespace

// Written back in the layout it was read in, so that a reference passed on
// carries what arrived: a strict reader of the standard layout misreads the
// module's own (it finds port 0). The ORB's own components, made with
// standard_layout FALSE, keep the module's layout. The standard layout holds
// ushorts: a record read in it has nothing wider to lose.
void IOP_TAG_SSL_SEC_TRANS_marshal(CORBA_Object, SendBuffer *buf, const IOP_TAG_SSL_SEC_TRANS_rec *component) {
  if (component->standard_layout) {
    cdr::put_ushort(buf, guint16(component->target_supports));
    cdr::put_ushort(buf, guint16(component->target_requires));
    cdr::put_ushort(buf, component->port);
    return;
  }
  giop_send_buffer_align(buf, 4);
  giop_send_buffer_append(buf, &component->target_supports, 4);
  giop_send_buffer_append(buf, &component->target_requires, 4);
  giop_send_buffer_append(buf, &component->port, 2);
}

IOP_Component_rec *IOP_TAG_SSL_SEC_TRANS_demarshal(guint32 tag, RecvBuffer *buf) {
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  if (!view) return nullptr;
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });

  guint32 supports, requires_;
  guint16 port;
  // The view starts just behind the byte-order octet.
  const bool standard = gsize(view->read_end - view->read_pos) + 1 == kStandardSslEncapsulation;
  if (standard) {
    guint16 s, r;
    if (!cdr::get_ushort(view, &s) || !cdr::get_ushort(view, &r) || !cdr::get_ushort(view, &port)) return nullptr;
    supports = s;
    requires_ = r;
  } else {
    cdr::align(view, 4);
    if (!cdr::fits(view, kSslBodyOctets)) return nullptr;
    supports = cdr::take_ulong_unaligned(view);
    requires_ = cdr::take_ulong_unaligned(view);
    port = cdr::take_ushort_unaligned(view);
  }
  auto *rec = iop::new_record<IOP_TAG_SSL_SEC_TRANS_rec>(tag);
  rec->target_supports = supports;
  rec->target_requires = requires_;
  rec->port = port;
  rec->standard_layout = standard;
  return reinterpret_cast<IOP_Component_rec *>(rec);
}
