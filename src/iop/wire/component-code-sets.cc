#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/once.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

// The code sets the ORB announces are fixed: whatever the record holds, the
// encapsulation is always these 20 octets.
void IOP_TAG_CODE_SETS_marshal(CORBA_Object, SendBuffer *buf, const IOP_TAG_CODE_SETS_rec *) {
  CodeSetComponent_marshal(buf, IOP_CODE_SET_UTF8);   // char data
  CodeSetComponent_marshal(buf, IOP_CODE_SET_UTF16);  // wide-char data
}

void CodeSetComponent_marshal(SendBuffer *buf, guint32 native_code_set) {
  cdr::put_ulong(buf, native_code_set);
  cdr::put_ulong(buf, 0);  // no conversion code sets
}

namespace {
// The warning goes out on the first code set component read whose
// conversion list is not empty.
iop::Once ignoring_code_sets;
}  // namespace

gboolean CodeSetComponent_demarshal(RecvBuffer *view, guint32 *native_code_set) {
  cdr::align(view, 4);
  if (!cdr::fits(view, 8)) return FALSE;
  *native_code_set = cdr::take_ulong_unaligned(view);
  guint32 count = cdr::take_ulong_unaligned(view);
  if (count == 0) return TRUE;
  if (ignoring_code_sets.first())
    g_log(nullptr, G_LOG_LEVEL_WARNING, "Ignoring incoming code_sets component");
  // Formed in 64 bits, the product cannot wrap.
  if (!cdr::run_fits(view, guint64(count) * 4)) return FALSE;
  view->read_pos += gsize(count) * 4;
  return TRUE;
}

// Flattened: the two code set components are read in place, a call each
// having been much of what the component costs.
[[gnu::flatten]] IOP_Component_rec *IOP_TAG_CODE_SETS_demarshal(guint32 tag, RecvBuffer *buf) {
  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  if (!view) return nullptr;
  iop::ScopeExit unuse([view] { giop_recv_buffer_unuse(view); });
  // The record keeps no values: the structure is checked and dropped.
  guint32 scratch;
  if (!CodeSetComponent_demarshal(view, &scratch) || !CodeSetComponent_demarshal(view, &scratch)) return nullptr;
  return reinterpret_cast<IOP_Component_rec *>(iop::new_record<IOP_TAG_CODE_SETS_rec>(tag));
}
