/* Routines internal to the profile module, grouped by wire item. Each item
 * lists where its writer, reader, copy and release live; the writer and the
 * reader of an item share one file in wire/. */
#ifndef IOP_INTERNAL_H
#define IOP_INTERNAL_H

#include "iop/iop-profiles.h"

G_BEGIN_DECLS

/* Profile and component lists
 *   write    IOP_profile_marshal (exported), IOP_components_marshal
 *                                                  wire/profile.cc, wire/components.cc
 *   read     IOP_profile_demarshal, IOP_components_demarshal
 *                                                  wire/profile.cc, wire/components.cc
 *   copy     IOP_profile_copy, IOP_components_copy, IOP_component_copy
 *                                                  services/copy.cc
 *   release  IOP_profile_free, IOP_component_free, IOP_components_free
 *                                                  model/profiles.cc, model/components.cc */
void               IOP_components_marshal   (CORBA_Object obj, SendBuffer *buf, GSList *components);
IOP_Profile_rec   *IOP_profile_demarshal    (RecvBuffer *buf, CORBA_ORB orb);
gboolean           IOP_components_demarshal (RecvBuffer *buf, GSList **components);
IOP_Profile_rec   *IOP_profile_copy         (const IOP_Profile_rec *src);
GSList            *IOP_components_copy      (GSList *components);
IOP_Component_rec *IOP_component_copy       (const IOP_Component_rec *src);
void               IOP_profile_free         (IOP_Profile_rec *profile);
void               IOP_component_free       (IOP_Component_rec *component);
void               IOP_components_free      (GSList **components);

/* IIOP profile (profile tag 0)
 *   write    IOP_TAG_INTERNET_IOP_marshal    wire/profile-iiop.cc
 *   read     IOP_TAG_INTERNET_IOP_demarshal  wire/profile-iiop.cc
 *   copy     IOP_TAG_INTERNET_IOP_copy       services/copy.cc
 *   release  IOP_TAG_INTERNET_IOP_free       model/profiles.cc */
void             IOP_TAG_INTERNET_IOP_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                 const IOP_TAG_INTERNET_IOP_rec *profile);
IOP_Profile_rec *IOP_TAG_INTERNET_IOP_demarshal (guint32 tag, RecvBuffer *buf);
void             IOP_TAG_INTERNET_IOP_copy      (IOP_TAG_INTERNET_IOP_rec *dst,
                                                 const IOP_TAG_INTERNET_IOP_rec *src);
void             IOP_TAG_INTERNET_IOP_free      (IOP_TAG_INTERNET_IOP_rec *profile);

/* Multiple-components profile (profile tag 1)
 *   write    IOP_TAG_MULTIPLE_COMPONENTS_marshal    wire/profile-multiple-components.cc
 *   read     IOP_TAG_MULTIPLE_COMPONENTS_demarshal  wire/profile-multiple-components.cc
 *   copy     IOP_TAG_MULTIPLE_COMPONENTS_copy       services/copy.cc
 *   release  IOP_TAG_MULTIPLE_COMPONENTS_free       model/profiles.cc */
void             IOP_TAG_MULTIPLE_COMPONENTS_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                        const IOP_TAG_MULTIPLE_COMPONENTS_rec *profile);
IOP_Profile_rec *IOP_TAG_MULTIPLE_COMPONENTS_demarshal (guint32 tag, RecvBuffer *buf);
void             IOP_TAG_MULTIPLE_COMPONENTS_copy      (IOP_TAG_MULTIPLE_COMPONENTS_rec *dst,
                                                        const IOP_TAG_MULTIPLE_COMPONENTS_rec *src);
void             IOP_TAG_MULTIPLE_COMPONENTS_free      (IOP_TAG_MULTIPLE_COMPONENTS_rec *profile);

/* Generic profile (profile tag 0x4b4c5800)
 *   write    IOP_TAG_GENERIC_IOP_marshal    wire/profile-generic.cc
 *   read     IOP_TAG_GENERIC_IOP_demarshal  wire/profile-generic.cc
 *   copy     IOP_TAG_GENERIC_IOP_copy       services/copy.cc
 *   release  IOP_TAG_GENERIC_IOP_free       model/profiles.cc */
void             IOP_TAG_GENERIC_IOP_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                const IOP_TAG_GENERIC_IOP_rec *profile);
IOP_Profile_rec *IOP_TAG_GENERIC_IOP_demarshal (guint32 tag, RecvBuffer *buf);
void             IOP_TAG_GENERIC_IOP_copy      (IOP_TAG_GENERIC_IOP_rec *dst,
                                                const IOP_TAG_GENERIC_IOP_rec *src);
void             IOP_TAG_GENERIC_IOP_free      (IOP_TAG_GENERIC_IOP_rec *profile);

/* Vendor profile (profile tag 0xbadfaeca)
 *   write    IOP_TAG_BRENK_SPECIFIC_marshal    wire/profile-vendor.cc
 *   read     IOP_TAG_BRENK_SPECIFIC_demarshal  wire/profile-vendor.cc
 *   copy     IOP_TAG_BRENK_SPECIFIC_copy       services/copy.cc
 *   release  IOP_TAG_BRENK_SPECIFIC_free       model/profiles.cc */
void             IOP_TAG_BRENK_SPECIFIC_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                   const IOP_TAG_BRENK_SPECIFIC_rec *profile);
IOP_Profile_rec *IOP_TAG_BRENK_SPECIFIC_demarshal (guint32 tag, RecvBuffer *buf);
void             IOP_TAG_BRENK_SPECIFIC_copy      (IOP_TAG_BRENK_SPECIFIC_rec *dst,
                                                   const IOP_TAG_BRENK_SPECIFIC_rec *src);
void             IOP_TAG_BRENK_SPECIFIC_free      (IOP_TAG_BRENK_SPECIFIC_rec *profile);

/* Profile of any other tag
 *   write    IOP_UnknownProfile_marshal    wire/profile-unknown.cc
 *   read     IOP_UnknownProfile_demarshal  wire/profile-unknown.cc
 *   copy     IOP_UnknownProfile_copy       services/copy.cc
 *   release  IOP_UnknownProfile_free       model/profiles.cc */
void             IOP_UnknownProfile_marshal   (CORBA_Object obj, SendBuffer *buf,
                                               const IOP_UnknownProfile_rec *profile);
IOP_Profile_rec *IOP_UnknownProfile_demarshal (guint32 tag, RecvBuffer *buf);
void             IOP_UnknownProfile_copy      (IOP_UnknownProfile_rec *dst,
                                               const IOP_UnknownProfile_rec *src);
void             IOP_UnknownProfile_free      (IOP_UnknownProfile_rec *profile);

/* Code sets component (component tag 1)
 *   write    IOP_TAG_CODE_SETS_marshal, CodeSetComponent_marshal      wire/component-code-sets.cc
 *   read     IOP_TAG_CODE_SETS_demarshal, CodeSetComponent_demarshal  wire/component-code-sets.cc
 *   copy     IOP_TAG_CODE_SETS_copy     services/copy.cc
 *   release  IOP_component_free         model/components.cc */
#define IOP_CODE_SET_UTF8  0x05010001u
#define IOP_CODE_SET_UTF16 0x00010109u
void               IOP_TAG_CODE_SETS_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                const IOP_TAG_CODE_SETS_rec *component);
void               CodeSetComponent_marshal    (SendBuffer *buf, guint32 native_code_set);
IOP_Component_rec *IOP_TAG_CODE_SETS_demarshal (guint32 tag, RecvBuffer *buf);
/* TRUE on success, unlike the other readers. */
gboolean           CodeSetComponent_demarshal  (RecvBuffer *view, guint32 *native_code_set);
void               IOP_TAG_CODE_SETS_copy      (IOP_TAG_CODE_SETS_rec *dst,
                                                const IOP_TAG_CODE_SETS_rec *src);

/* Complete-object-key component (component tag 5)
 *   write    IOP_TAG_COMPLETE_OBJECT_KEY_marshal    wire/component-object-key.cc
 *   read     IOP_TAG_COMPLETE_OBJECT_KEY_demarshal  wire/component-object-key.cc
 *   copy     IOP_TAG_COMPLETE_OBJECT_KEY_copy       services/copy.cc
 *   release  IOP_component_free                     model/components.cc */
void               IOP_TAG_COMPLETE_OBJECT_KEY_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                          const IOP_TAG_COMPLETE_OBJECT_KEY_rec *component);
IOP_Component_rec *IOP_TAG_COMPLETE_OBJECT_KEY_demarshal (guint32 tag, RecvBuffer *buf);
void               IOP_TAG_COMPLETE_OBJECT_KEY_copy      (IOP_TAG_COMPLETE_OBJECT_KEY_rec *dst,
                                                          const IOP_TAG_COMPLETE_OBJECT_KEY_rec *src);

/* SSL transport component (component tag 20)
 *   write    IOP_TAG_SSL_SEC_TRANS_marshal    wire/component-ssl.cc
 *   read     IOP_TAG_SSL_SEC_TRANS_demarshal  wire/component-ssl.cc
 *   copy     IOP_TAG_SSL_SEC_TRANS_copy       services/copy.cc
 *   release  IOP_component_free               model/components.cc */
void               IOP_TAG_SSL_SEC_TRANS_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                    const IOP_TAG_SSL_SEC_TRANS_rec *component);
IOP_Component_rec *IOP_TAG_SSL_SEC_TRANS_demarshal (guint32 tag, RecvBuffer *buf);
void               IOP_TAG_SSL_SEC_TRANS_copy      (IOP_TAG_SSL_SEC_TRANS_rec *dst,
                                                    const IOP_TAG_SSL_SEC_TRANS_rec *src);

/* Generic SSL component (component tag 0x4b4c5800)
 *   write    IOP_TAG_GENERIC_SSL_SEC_TRANS_marshal    wire/component-generic-ssl.cc
 *   read     IOP_TAG_GENERIC_SSL_SEC_TRANS_demarshal  wire/component-generic-ssl.cc
 *   copy     IOP_TAG_GENERIC_SSL_SEC_TRANS_copy       services/copy.cc
 *   release  IOP_component_free                       model/components.cc */
void               IOP_TAG_GENERIC_SSL_SEC_TRANS_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                            const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *component);
IOP_Component_rec *IOP_TAG_GENERIC_SSL_SEC_TRANS_demarshal (guint32 tag, RecvBuffer *buf);
void               IOP_TAG_GENERIC_SSL_SEC_TRANS_copy      (IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *dst,
                                                            const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *src);

/* Component of any other tag
 *   write    IOP_UnknownComponent_marshal    wire/component-unknown.cc
 *   read     IOP_UnknownComponent_demarshal  wire/component-unknown.cc
 *   copy     IOP_UnknownComponent_copy       services/copy.cc
 *   release  IOP_component_free              model/components.cc */
void               IOP_UnknownComponent_marshal   (CORBA_Object obj, SendBuffer *buf,
                                                   const IOP_UnknownComponent_rec *component);
IOP_Component_rec *IOP_UnknownComponent_demarshal (guint32 tag, RecvBuffer *buf);
void               IOP_UnknownComponent_copy      (IOP_UnknownComponent_rec *dst,
                                                   const IOP_UnknownComponent_rec *src);

/* Object key
 *   write    IOP_ObjectKey_marshal    wire/object-key.cc
 *   read     IOP_ObjectKey_demarshal  wire/object-key.cc
 *   copy     IOP_ObjectKey_copy (exported)  model/object-key.cc
 *   release  Brenk_free (the ORB core)
 *   hash     IOP_mem_hash, IOP_ObjectKey_hash (exported)  model/object-key.cc
 *   text     IOP_ObjectKey_dump         model/object-key.cc
 *   harvest  IOP_profiles_sync_objkey (exported)  model/harvest.cc */
void           IOP_ObjectKey_marshal   (CORBA_Object obj, SendBuffer *buf, const IOP_ObjectKey *key);
IOP_ObjectKey *IOP_ObjectKey_demarshal (RecvBuffer *buf);
guint32        IOP_mem_hash            (gconstpointer data, guint32 len);
char          *IOP_ObjectKey_dump      (const IOP_ObjectKey *key);
/* The same text, 2 characters an octet, written at out, not terminated;
 * returns the end of what it wrote. */
char          *IOP_ObjectKey_dump_into (const IOP_ObjectKey *key, char *out);

/* Profile services, services/compare.cc */
IOP_TAG_MULTIPLE_COMPONENTS_rec *IOP_get_mci (GSList *profiles);
/* Called whenever a profile list is released: the comparison's remembered
 * look-ups of IOP_get_mci no longer hold. */
void IOP_profile_lists_released (void);

/* A server's service text read as a port: as strtol reads it in base 10,
 * truncated to 16 bits. local/ports.cc */
guint16 IOP_service_port (const char *service);

G_END_DECLS

#endif
