/* The least of the ORB core that the profile module needs: typed values of
 * the octet-sequence type, the ORB and its servers, object references and
 * the object adaptor's objects. */
#ifndef PLATFORM_ORB_CORE_H
#define PLATFORM_ORB_CORE_H

#include <glib.h>
#include "platform/giop-buffers.h"

G_BEGIN_DECLS

typedef struct {
  guint32 _maximum;
  guint32 _length;
  guint8 *_buffer;
  guint8  _release;
} CORBA_sequence_CORBA_octet;

typedef struct CORBA_TypeCode_struct *CORBA_TypeCode;
struct CORBA_TypeCode_struct { const char *repo_id; };
extern struct CORBA_TypeCode_struct TC_CORBA_sequence_CORBA_octet_struct;
#define TC_CORBA_sequence_CORBA_octet (&TC_CORBA_sequence_CORBA_octet_struct)

/* A zeroed value of type tc, released with Brenk_free. */
gpointer Brenk_small_alloc    (CORBA_TypeCode tc);
/* Room for n elements of the sequence type tc; g_free-able. */
gpointer Brenk_small_allocbuf (CORBA_TypeCode tc, guint32 n);
/* Releases a value from Brenk_small_alloc and, when its _release is TRUE,
 * its buffer. NULL is ignored. */
void     Brenk_free           (gpointer value);
void     Brenk_free_T         (gpointer value);
/* Deep-copies the value of type tc at *src into the storage at *dst and
 * advances both past it. The copy's buffer is its own and g_free-able. */
void     Brenk_copy_value_core (gconstpointer *src, gpointer *dst, CORBA_TypeCode tc);

typedef struct { const char *name; } Brenk_Protocol;
typedef struct {
  const Brenk_Protocol *protocol;
  char  *local_host;
  char  *local_service;
  guint  options;          /* bit 0: SERVER_SSL */
} Server;
#define SERVER_SSL 1u

typedef struct Brenk_OAObject Brenk_OAObject;

struct CORBA_ORB_type {
  GIOP_VersionIndex giop_version;
  GSList *server_list;     /* Server records, once started */
  GSList *local_profiles;  /* the ORB's own profiles, shared by its references */
};
struct CORBA_Object_type {
  GSList *profile_list;
  CORBA_sequence_CORBA_octet *object_key;
  struct CORBA_ORB_type *orb;
  Brenk_OAObject *oa_object;
};
typedef struct CORBA_ORB_type    *CORBA_ORB;
typedef struct CORBA_Object_type *CORBA_Object;

CORBA_ORB   Brenk_ORB_new         (GIOP_VersionIndex giop_version);
/* Configures a server; it joins server_list, in order, when the servers are
 * started. */
void        Brenk_ORB_add_server  (CORBA_ORB orb, const char *protocol_name,
                                   const char *host, const char *service, gboolean ssl);
/* Starts the configured servers, then builds local_profiles. Servers start
 * once: later calls change nothing, since references already share the list. */
void        Brenk_ORB_start_servers (CORBA_ORB orb);
/* Releases local_profiles (IOP_shutdown_profiles), the servers and the ORB.
 * Its references must have been released first. */
void        Brenk_ORB_destroy     (CORBA_ORB orb);

Brenk_OAObject *Brenk_OAObject_new  (const guint8 *id, gsize len);
void            Brenk_OAObject_free (Brenk_OAObject *oa);
/* A new key naming the adaptor's object, owned by the caller. */
CORBA_sequence_CORBA_octet *Brenk_OAObject_object_to_objkey (Brenk_OAObject *oa);

/* A reference with no profiles and no key. */
CORBA_Object Brenk_Object_new     (CORBA_ORB orb, Brenk_OAObject *oa_object);
/* Releases the reference's own profile list (never the ORB's shared one),
 * its key and the record. */
void         Brenk_Object_release (CORBA_Object obj);
void         Brenk_register_objref (CORBA_Object obj);
/* How many references are registered with the ORB. */
guint        Brenk_ORB_n_registered (CORBA_ORB orb);

G_END_DECLS

#endif
