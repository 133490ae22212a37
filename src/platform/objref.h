/* Stringified object references: "IOR:" and the hex of a CDR encapsulation
 * holding the type id, the profile count and the profiles. */
#ifndef PLATFORM_OBJREF_H
#define PLATFORM_OBJREF_H

#include <glib.h>
#include "platform/giop-buffers.h"
#include "platform/orb-core.h"

G_BEGIN_DECLS

#define BRENK_IOR_ERROR (Brenk_ior_error_quark())
GQuark Brenk_ior_error_quark(void);

typedef enum {
  BRENK_IOR_ERROR_NOT_IOR,     /* no "IOR:" prefix, or nothing behind it */
  BRENK_IOR_ERROR_ODD_LENGTH,  /* an odd number of hex digits */
  BRENK_IOR_ERROR_BAD_HEX,     /* a character that is not a hex digit */
  BRENK_IOR_ERROR_MALFORMED    /* the octets are not a well-formed IOR */
} BrenkIorError;

/* The IOR of obj as the ORB's reference marshalling writes it into a
 * message: the type id (NULL is ""), the profile count, then each profile
 * of obj's list through the profile writer. */
void     Brenk_IOR_marshal (SendBuffer *buf, CORBA_Object obj, const char *type_id);

/* "IOR:" and lower-case hex of the encapsulation: byte-order octet, type id
 * (NULL is ""), profile count, then each profile of obj's list as the
 * profile writer writes it. */
char    *Brenk_object_to_string (CORBA_Object obj, const char *type_id);

/* The octets of a stringified reference: "IOR:" in either case, hex digits
 * of either case, white space around it ignored. Positions in errors count
 * characters of str from 0. */
GBytes  *Brenk_string_to_octets (const char *str, GError **error);

/* Reads a stringified reference into a copy of its type id ("" for the nil
 * reference) and a new profile list (NULL when empty), owned by the caller
 * and released with g_free and IOP_delete_profiles. FALSE with error set on
 * failure, with nothing to release. */
gboolean Brenk_string_to_object (const char *str, char **type_id, GSList **profiles, GError **error);

G_END_DECLS

#endif
