/*
 * Turns a list of tagged components into its wire form and back: a count, then a tag and its data
 * for each. The tag picks the codec in both directions, and a tag without one goes to the
 * unknown-component pair, so both dispatches have to name the same tags. Reading builds the list
 * in wire order and hands it over only once the last component has been read.
 */
#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

void IOP_components_marshal(CORBA_Object obj, SendBuffer *buf, GSList *components) {
  cdr::put_ulong(buf, g_slist_length(components));
  for (GSList *l = components; l; l = l->next) {
    auto *c = static_cast<const IOP_Component_rec *>(l->data);
    cdr::put_component_tag(buf, c->tag);
    if (c->tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
      // The key's own octet sequence is the component's data.
      IOP_TAG_COMPLETE_OBJECT_KEY_marshal(obj, buf, reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c));
      continue;
    }
    // The unknown-component writer puts its own length, so it has to run before the slot below
    // reserves one. A tag given a codec must be added here too, or its record is cast to the
    // unknown layout.
    if (c->tag != IOP_TAG_CODE_SETS && c->tag != IOP_TAG_SSL_SEC_TRANS && c->tag != IOP_TAG_GENERIC_SSL_SEC_TRANS) {
      IOP_UnknownComponent_marshal(obj, buf, reinterpret_cast<const IOP_UnknownComponent_rec *>(c));
      continue;
    }
    cdr::LengthSlot length(buf);
    cdr::put_byte_order(buf);
    if (c->tag == IOP_TAG_CODE_SETS)
      IOP_TAG_CODE_SETS_marshal(obj, buf, reinterpret_cast<const IOP_TAG_CODE_SETS_rec *>(c));
    else if (c->tag == IOP_TAG_SSL_SEC_TRANS)
      IOP_TAG_SSL_SEC_TRANS_marshal(obj, buf, reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(c));
    else
      IOP_TAG_GENERIC_SSL_SEC_TRANS_marshal(obj, buf, reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c));
  }
}

namespace {

IOP_Component_rec *component_demarshal(guint32 tag, RecvBuffer *buf) {
  switch (tag) {
    case IOP_TAG_CODE_SETS:
      return IOP_TAG_CODE_SETS_demarshal(tag, buf);
    case IOP_TAG_COMPLETE_OBJECT_KEY:
      return IOP_TAG_COMPLETE_OBJECT_KEY_demarshal(tag, buf);
    case IOP_TAG_SSL_SEC_TRANS:
      return IOP_TAG_SSL_SEC_TRANS_demarshal(tag, buf);
    case IOP_TAG_GENERIC_SSL_SEC_TRANS:
      return IOP_TAG_GENERIC_SSL_SEC_TRANS_demarshal(tag, buf);
    default:
      return IOP_UnknownComponent_demarshal(tag, buf);
  }
}

}  // namespace

// TRUE means failure. The list handed out is null then, and also after a count of 0, which is a
// success.
gboolean IOP_components_demarshal(RecvBuffer *buf, GSList **components) {
  *components = nullptr;
  guint32 count;
  if (!cdr::get_ulong(buf, &count)) return TRUE;
  // Every component holds at least a tag and a length, so a hostile count
  // stops at the first tag that does not fit.
  iop::ListBuilder list;
  for (guint32 i = 0; i < count; i++) {
    guint32 tag;
    IOP_Component_rec *c = cdr::get_ulong(buf, &tag) ? component_demarshal(tag, buf) : nullptr;
    if (!c) {
      IOP_components_free(&list.head);
      return TRUE;
    }
    list.append(c);
  }
  *components = list.head;
  return FALSE;
}
