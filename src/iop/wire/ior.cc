#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

gboolean Brenk_demarshal_IOR(CORBA_ORB orb, RecvBuffer *buf, char **type_id, GSList **profiles) {
  guint32 id_len, count;
  if (!cdr::get_ulong(buf, &id_len) || !cdr::run_fits(buf, id_len)) return TRUE;
  // Handed out in place: the caller reads it from the buffer's octets.
  char *id = reinterpret_cast<char *>(buf->read_pos);
  buf->read_pos += id_len;
  if (!cdr::get_ulong(buf, &count)) return TRUE;

  if ((id_len == 0 || id[0] == '\0') && count == 0) return FALSE;  // the nil reference
  // Anything else needs a type id the caller reads whole as a C string.
  if (!cdr::is_cdr_string(reinterpret_cast<const guint8 *>(id), id_len)) return TRUE;

  // Each profile needs octets behind it, so a hostile count ends at the
  // first profile that does not fit: the loop is bounded by the input.
  iop::ListBuilder list;
  for (guint32 i = 0; i < count; i++) {
    IOP_Profile_rec *profile = IOP_profile_demarshal(buf, orb);
    if (!profile) {
      IOP_delete_profiles(orb, &list.head);
      return TRUE;
    }
    list.append(profile);
  }

  if (profiles)
    *profiles = list.head;
  else
    IOP_delete_profiles(orb, &list.head);  // nobody to own it
  if (type_id) *type_id = id;
  return FALSE;
}
