/*
 * Frames a profile with its tag and length and passes the body to the codec the tag selects;
 * reading chooses by the same tags. A tag without a case goes to the unknown-profile pair. The
 * byte-order octet is written here for some profiles and comes from the codec or the kept octets
 * for others, so a new case has to settle which side writes it.
 */
#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

void IOP_profile_marshal(CORBA_Object obj, SendBuffer *buf, gconstpointer profile) {
  auto *head = static_cast<const IOP_Profile_rec *>(profile);
  cdr::put_ulong(buf, head->tag);
  // Reserved ahead of the switch, because the length counts the byte-order octet as well as the
  // body.
  cdr::LengthSlot length(buf);
  switch (head->tag) {
    case IOP_TAG_MULTIPLE_COMPONENTS:
      cdr::put_byte_order(buf);
      IOP_TAG_MULTIPLE_COMPONENTS_marshal(obj, buf, static_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(profile));
      break;
    case IOP_TAG_INTERNET_IOP:
      // The byte-order octet too: a profile with octets kept behind its key
      // goes back in the byte order it came in.
      IOP_TAG_INTERNET_IOP_marshal(obj, buf, static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile));
      break;
    case IOP_TAG_GENERIC_IOP:
      cdr::put_byte_order(buf);
      IOP_TAG_GENERIC_IOP_marshal(obj, buf, static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile));
      break;
    case IOP_TAG_BRENK_SPECIFIC:
      cdr::put_byte_order(buf);
      IOP_TAG_BRENK_SPECIFIC_marshal(obj, buf, static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile));
      break;
    default:
      // The stored octets begin with the peer's own byte-order octet.
      IOP_UnknownProfile_marshal(obj, buf, static_cast<const IOP_UnknownProfile_rec *>(profile));
      break;
  }
}

// Null means the profile could not be read; Brenk_demarshal_IOR then gives up the whole reference.
IOP_Profile_rec *IOP_profile_demarshal(RecvBuffer *buf, CORBA_ORB) {
  guint32 tag;
  if (!cdr::get_ulong(buf, &tag)) return nullptr;
  switch (tag) {
    case IOP_TAG_INTERNET_IOP:
      return IOP_TAG_INTERNET_IOP_demarshal(tag, buf);
    case IOP_TAG_MULTIPLE_COMPONENTS:
      return IOP_TAG_MULTIPLE_COMPONENTS_demarshal(tag, buf);
    case IOP_TAG_GENERIC_IOP:
      return IOP_TAG_GENERIC_IOP_demarshal(tag, buf);
    case IOP_TAG_BRENK_SPECIFIC:
      return IOP_TAG_BRENK_SPECIFIC_demarshal(tag, buf);
    default:
      return IOP_UnknownProfile_demarshal(tag, buf);
  }
}
