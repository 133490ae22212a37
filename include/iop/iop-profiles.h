/* Object-reference profiles: the records of tagged profiles and components,
 * the ORB's own profiles, their CDR writer and readers, and the services
 * (harvest, compare, hash, copy, describe) the ORB's reference code uses.
 * C-compatible: the ORB's C code includes it. */
#ifndef IOP_PROFILES_H
#define IOP_PROFILES_H

#include <glib.h>
#include "platform/giop-buffers.h"
#include "platform/orb-core.h"

G_BEGIN_DECLS

/* Profile tags. */
#define IOP_TAG_INTERNET_IOP          0u
#define IOP_TAG_MULTIPLE_COMPONENTS   1u
#define IOP_TAG_GENERIC_IOP           0x4b4c5800u
#define IOP_TAG_BRENK_SPECIFIC        0xbadfaecau

/* Component tags: a numbering space of their own. */
#define IOP_TAG_CODE_SETS             1u
#define IOP_TAG_COMPLETE_OBJECT_KEY   5u
#define IOP_TAG_SSL_SEC_TRANS         20u
#define IOP_TAG_GENERIC_SSL_SEC_TRANS 0x4b4c5800u

typedef CORBA_sequence_CORBA_octet IOP_ObjectKey;

/* The head every profile and component record begins with. */
typedef struct { guint32 tag; } IOP_Profile_rec;
typedef struct { guint32 tag; } IOP_Component_rec;

typedef struct {
  guint32           tag;            /* IOP_TAG_INTERNET_IOP */
  GIOP_VersionIndex iiop_version;
  char             *host;
  guint16           port;
  IOP_ObjectKey    *object_key;     /* a received key until harvested */
  GSList           *components;
  /* Octets behind the key of a received 1.0 profile that do not read as a
   * component list, kept as they came and written back in the list's place.
   * Empty (_length 0, _buffer NULL) in every other profile. */
  CORBA_sequence_CORBA_octet trailing_octets;
  /* Where in a 4-octet cycle of the encapsulation trailing_octets began
   * (0..3). Their octets before the next multiple of 4 are padding to a
   * reader that looks for a component list there; written back behind a
   * key of another length, that padding is made to fit and the rest keeps
   * its alignment, so that it reads back as it was read. */
  guint8            trailing_phase;
  /* TRUE when the profile they came in was little-endian. They mean what
   * they mean in that byte order, so a profile that keeps them is written
   * back in it, whatever the host's. */
  guint8            trailing_little_endian;
  /* TRUE when a received 1.0 profile held an empty component list behind
   * its key, which it is then written back with. Any other 1.0 profile
   * without components ends at its key, as the standard one does. */
  guint8            empty_list_behind_key;
} IOP_TAG_INTERNET_IOP_rec;

typedef struct {
  guint32 tag;                      /* IOP_TAG_MULTIPLE_COMPONENTS */
  GSList *components;
} IOP_TAG_MULTIPLE_COMPONENTS_rec;

typedef struct {
  guint32           tag;            /* IOP_TAG_GENERIC_IOP */
  GIOP_VersionIndex iiop_version;
  char             *protocol_name;
  char             *host;
  char             *service;        /* NULL: a protocol with only SSL servers */
  GSList           *components;
} IOP_TAG_GENERIC_IOP_rec;

typedef struct {
  guint32        tag;               /* IOP_TAG_BRENK_SPECIFIC */
  char          *socket_path;       /* NULL: no UNIX-domain server */
  guint16        ip6_port;
  IOP_ObjectKey *object_key;
} IOP_TAG_BRENK_SPECIFIC_rec;

typedef struct {
  guint32                    tag;
  CORBA_sequence_CORBA_octet profile_data;   /* the octets as received */
} IOP_UnknownProfile_rec;

typedef struct {
  guint32 tag;                      /* IOP_TAG_CODE_SETS; holds no values */
} IOP_TAG_CODE_SETS_rec;

typedef struct {
  guint32        tag;               /* IOP_TAG_COMPLETE_OBJECT_KEY */
  IOP_ObjectKey *object_key;
} IOP_TAG_COMPLETE_OBJECT_KEY_rec;

typedef struct {
  guint32 tag;                      /* IOP_TAG_SSL_SEC_TRANS */
  guint32 target_supports;
  guint32 target_requires;
  guint16 port;
  /* TRUE when read in the standard 8-octet layout (three ushorts), which is
   * then what is written back; FALSE, the ORB's own 14-octet layout. */
  guint8  standard_layout;
} IOP_TAG_SSL_SEC_TRANS_rec;

typedef struct {
  guint32 tag;                      /* IOP_TAG_GENERIC_SSL_SEC_TRANS */
  char   *service;
} IOP_TAG_GENERIC_SSL_SEC_TRANS_rec;

typedef struct {
  guint32                    tag;
  CORBA_sequence_CORBA_octet component_data; /* the octets as received */
} IOP_UnknownComponent_rec;

/* The ORB's own profiles. */
GSList  *IOP_start_profiles    (CORBA_ORB orb);
void     IOP_shutdown_profiles (GSList *profiles);
void     IOP_generate_profiles (CORBA_Object obj);
void     IOP_delete_profiles   (CORBA_ORB orb, GSList **profiles);

/* Wire encoding. Brenk_demarshal_IOR returns FALSE on success. */
void     IOP_profile_marshal   (CORBA_Object obj, SendBuffer *buf, gconstpointer profile);
gboolean Brenk_demarshal_IOR   (CORBA_ORB orb, RecvBuffer *buf,
                                char **type_id, GSList **profiles);

/* Object keys. */
IOP_ObjectKey *IOP_profiles_sync_objkey (GSList *profiles);
gboolean       IOP_ObjectKey_equal      (const IOP_ObjectKey *a, const IOP_ObjectKey *b);
guint32        IOP_ObjectKey_hash       (const IOP_ObjectKey *key);
IOP_ObjectKey *IOP_ObjectKey_copy       (const IOP_ObjectKey *key);

/* Profile services. IOP_profile_equal remembers, per thread, whether the
 * last two lists it looked at hold a multiple-components profile, until a
 * list is released through the module: a list is not to be changed by hand
 * between two comparisons that use it. */
gboolean IOP_profile_equal (CORBA_Object obj1, CORBA_Object obj2,
                            gconstpointer profile1, gconstpointer profile2);
void     IOP_profile_hash  (gconstpointer profile, guint32 *hash);
GSList  *IOP_profiles_copy (GSList *profiles);
char    *IOP_profile_dump  (CORBA_Object obj, gconstpointer profile);
gboolean IOP_profile_get_info (CORBA_Object obj, gconstpointer profile,
                               GIOP_VersionIndex *iiop_version,
                               const char **proto, const char **host,
                               const char **service, gboolean *ssl,
                               char *portbuf);

G_END_DECLS

#endif
