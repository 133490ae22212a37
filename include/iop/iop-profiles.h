/**
 * @file iop/iop-profiles.h
 * @brief Object-reference profiles: the records of tagged profiles and
 * components, the ORB's own profiles, their CDR writer and reader, and the
 * services (harvest, compare, hash, copy, describe) the ORB's reference code
 * uses.
 *
 * C-compatible: the ORB's C code includes it. The conventions that hold for
 * every function (who owns a list, how absent strings are treated, what is
 * logged and how a broken precondition ends the process) are on the
 * @ref mainpage "main page".
 */
#ifndef IOP_PROFILES_H
#define IOP_PROFILES_H

#include <glib.h>
#include "platform/giop-buffers.h"
#include "platform/orb-core.h"

G_BEGIN_DECLS

/**
 * @name Profile tags
 * The tag of a tagged profile. Any other number is a profile of unknown
 * kind, held as IOP_UnknownProfile_rec.
 * @{
 */
/** The standard IIOP profile: host, TCP port and key (IOP_TAG_INTERNET_IOP_rec). */
#define IOP_TAG_INTERNET_IOP          0u
/** The standard profile that holds only a component list (IOP_TAG_MULTIPLE_COMPONENTS_rec). */
#define IOP_TAG_MULTIPLE_COMPONENTS   1u
/** The ORB's own profile of a transport named by protocol, host and service (IOP_TAG_GENERIC_IOP_rec). */
#define IOP_TAG_GENERIC_IOP           0x4b4c5800u
/** The ORB's own profile of its local transports: socket path and IPv6 port (IOP_TAG_BRENK_SPECIFIC_rec). */
#define IOP_TAG_BRENK_SPECIFIC        0xbadfaecau
/** @} */

/**
 * @name Component tags
 * The tag of a tagged component: a numbering space of its own, apart from
 * the profile tags. Any other number is a component of unknown kind, held
 * as IOP_UnknownComponent_rec.
 * @{
 */
/** The standard code sets component (IOP_TAG_CODE_SETS_rec). */
#define IOP_TAG_CODE_SETS             1u
/** The standard complete-object-key component (IOP_TAG_COMPLETE_OBJECT_KEY_rec). */
#define IOP_TAG_COMPLETE_OBJECT_KEY   5u
/** The standard SSL transport component (IOP_TAG_SSL_SEC_TRANS_rec). */
#define IOP_TAG_SSL_SEC_TRANS         20u
/** The ORB's own SSL service of a generic transport (IOP_TAG_GENERIC_SSL_SEC_TRANS_rec). */
#define IOP_TAG_GENERIC_SSL_SEC_TRANS 0x4b4c5800u
/** @} */

/**
 * An object key: a sequence of octets allocated as a typed value of the ORB
 * core (`Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet)`), its octets in
 * `_buffer` (`_length` of them, 0 being a valid key). Every key the module
 * makes has `_maximum` equal to `_length` and `_release` TRUE. It is released
 * with `Brenk_free`, which releases its buffer too and accepts NULL.
 */
typedef CORBA_sequence_CORBA_octet IOP_ObjectKey;

/**
 * The head every profile record begins with. Lists and the functions that
 * take a profile hold a pointer to it; the tag says which record lies behind
 * it: IOP_TAG_INTERNET_IOP_rec, IOP_TAG_MULTIPLE_COMPONENTS_rec,
 * IOP_TAG_GENERIC_IOP_rec, IOP_TAG_BRENK_SPECIFIC_rec, or for any other tag
 * IOP_UnknownProfile_rec.
 */
typedef struct { guint32 tag; /**< The profile tag, set when the record is made. */ } IOP_Profile_rec;
/**
 * The head every component record begins with; the tag says which record
 * lies behind it: IOP_TAG_CODE_SETS_rec, IOP_TAG_COMPLETE_OBJECT_KEY_rec,
 * IOP_TAG_SSL_SEC_TRANS_rec, IOP_TAG_GENERIC_SSL_SEC_TRANS_rec, or for any
 * other tag IOP_UnknownComponent_rec.
 */
typedef struct { guint32 tag; /**< The component tag, set when the record is made. */ } IOP_Component_rec;

/**
 * An IIOP profile (tag IOP_TAG_INTERNET_IOP). The record owns its host, its
 * key, its component list and its trailing octets.
 */
typedef struct {
  guint32           tag;            /**< IOP_TAG_INTERNET_IOP */
  /** The version of the profile, GIOP 1.0 to 1.2. In a profile the ORB
   *  builds, the ORB's version; GIOP_1_0 when only SSL servers fed it. */
  GIOP_VersionIndex iiop_version;
  char             *host;           /**< Host name or address; GLib heap, owned. */
  /** TCP port; 0 in a profile the ORB builds from SSL servers only, whose
   *  ports are then in SSL components. */
  guint16           port;
  /** The key read with a received profile, owned, until
   *  IOP_profiles_sync_objkey() moves it out (NULL then, and always NULL in
   *  the ORB's own profiles). The writer never writes it: it writes the
   *  reference's key. */
  IOP_ObjectKey    *object_key;
  /** The profile's component records, in wire order; NULL when there are
   *  none (and in a received 1.0 profile without a component list). A 1.0
   *  profile is written with its list only when it has components (the
   *  ORB's own 1.0 profile carries its SSL ports there) or came with an
   *  empty one. */
  GSList           *components;
  /** Octets behind the key of a received 1.0 profile that do not read as a
   * component list, kept as they came and written back in the list's place.
   * Empty (_length 0, _buffer NULL) in every other profile. Owned; GLib heap. */
  CORBA_sequence_CORBA_octet trailing_octets;
  /** Where in a 4-octet cycle of the encapsulation trailing_octets began
   * (0..3). Their octets before the next multiple of 4 are padding to a
   * reader that looks for a component list there; written back behind a
   * key of another length, that padding is made to fit and the rest keeps
   * its alignment, so that it reads back as it was read. */
  guint8            trailing_phase;
  /** TRUE when the profile they came in was little-endian. They mean what
   * they mean in that byte order, so a profile that keeps them is written
   * back in it, whatever the host's. */
  guint8            trailing_little_endian;
  /** TRUE when a received 1.0 profile held an empty component list behind
   * its key, which it is then written back with. Any other 1.0 profile
   * without components ends at its key, as the standard one does. */
  guint8            empty_list_behind_key;
} IOP_TAG_INTERNET_IOP_rec;

/**
 * A multiple-components profile (tag IOP_TAG_MULTIPLE_COMPONENTS): a
 * component list only. The ORB's own holds a complete-object-key component
 * (when it has a server) and a code sets component.
 */
typedef struct {
  guint32 tag;                      /**< IOP_TAG_MULTIPLE_COMPONENTS */
  GSList *components;               /**< Component records in wire order, owned; NULL when empty. */
} IOP_TAG_MULTIPLE_COMPONENTS_rec;

/**
 * A generic profile (tag IOP_TAG_GENERIC_IOP): a transport named by its
 * protocol, such as "IPv6" or "UNIX". The record owns its strings and its
 * component list.
 */
typedef struct {
  guint32           tag;            /**< IOP_TAG_GENERIC_IOP */
  GIOP_VersionIndex iiop_version;   /**< The version of the profile, GIOP 1.0 to 1.2. */
  char             *protocol_name;  /**< The transport's protocol name, as its servers name it; owned. */
  char             *host;           /**< Host of the endpoint; owned. */
  /** The transport's service: a decimal port for IP transports, a socket
   *  path for UNIX-domain sockets; owned. NULL in a profile the ORB builds
   *  for a protocol with only SSL servers (their services are then in
   *  generic SSL components). */
  char             *service;
  GSList           *components;     /**< Component records in wire order, owned; NULL when empty. */
} IOP_TAG_GENERIC_IOP_rec;

/**
 * The ORB's vendor profile (tag IOP_TAG_BRENK_SPECIFIC) of its local
 * transports. It has no version and no component list. The record owns its
 * path and its key.
 */
typedef struct {
  guint32        tag;               /**< IOP_TAG_BRENK_SPECIFIC */
  /** Path of the ORB's UNIX-domain socket; owned. NULL when the ORB has no
   *  UNIX-domain server. */
  char          *socket_path;
  guint16        ip6_port;          /**< Port of the ORB's IPv6 server without SSL; 0 when there is none. */
  /** The key read with a received profile, owned, until
   *  IOP_profiles_sync_objkey() moves it out; NULL in the ORB's own. */
  IOP_ObjectKey *object_key;
} IOP_TAG_BRENK_SPECIFIC_rec;

/**
 * A profile of a tag the module does not know, kept as it came and written
 * back unchanged.
 */
typedef struct {
  guint32                    tag;   /**< The tag as received. */
  /** The profile's octets as received, its own byte-order octet first;
   *  `_buffer` (NULL when `_length` is 0) is owned and released with
   *  `g_free`, whatever `_release` holds. */
  CORBA_sequence_CORBA_octet profile_data;
} IOP_UnknownProfile_rec;

/**
 * A code sets component (tag IOP_TAG_CODE_SETS). It holds no values: the
 * writer always announces UTF-8 for char and UTF-16 for wide-char data, and
 * a received one is read for its structure only.
 */
typedef struct {
  guint32 tag;                      /**< IOP_TAG_CODE_SETS; the record holds no values */
} IOP_TAG_CODE_SETS_rec;

/** A complete-object-key component (tag IOP_TAG_COMPLETE_OBJECT_KEY). */
typedef struct {
  guint32        tag;               /**< IOP_TAG_COMPLETE_OBJECT_KEY */
  /** The key read with a received component, owned. One in a
   *  multiple-components profile is moved out by IOP_profiles_sync_objkey();
   *  the ORB's own holds none. The writer writes the reference's key. */
  IOP_ObjectKey *object_key;
} IOP_TAG_COMPLETE_OBJECT_KEY_rec;

/** An SSL transport component (tag IOP_TAG_SSL_SEC_TRANS). */
typedef struct {
  guint32 tag;                      /**< IOP_TAG_SSL_SEC_TRANS */
  /** Association options the target supports; 6 (integrity and
   *  confidentiality) in the ORB's own. */
  guint32 target_supports;
  guint32 target_requires;          /**< Association options the target requires; 6 in the ORB's own. */
  guint16 port;                     /**< TCP port of the SSL server. */
  /** TRUE when read in the standard 8-octet layout (three ushorts), which is
   * then what is written back; FALSE, the ORB's own 14-octet layout. */
  guint8  standard_layout;
} IOP_TAG_SSL_SEC_TRANS_rec;

/** The SSL service of a generic transport (tag IOP_TAG_GENERIC_SSL_SEC_TRANS). */
typedef struct {
  guint32 tag;                      /**< IOP_TAG_GENERIC_SSL_SEC_TRANS */
  char   *service;                  /**< The SSL server's service string; owned. */
} IOP_TAG_GENERIC_SSL_SEC_TRANS_rec;

/** A component of a tag the module does not know, kept as it came. */
typedef struct {
  guint32                    tag;   /**< The tag as received. */
  /** The component's octets as received, without its tag and length;
   *  `_buffer` (NULL when `_length` is 0) is owned and released with
   *  `g_free`, whatever `_release` holds. */
  CORBA_sequence_CORBA_octet component_data;
} IOP_UnknownComponent_rec;

/**
 * @name The ORB's own profiles
 * @{
 */

/**
 * Builds the ORB's profile list from its started servers (`orb->server_list`,
 * in order): one IIOP profile for the "IPv4" servers (their SSL ports as SSL
 * components), one generic profile per other protocol name (their SSL
 * services as generic SSL components), a vendor profile when there is a
 * "UNIX" server or an "IPv6" server without SSL, and last, always, a
 * multiple-components profile. No profile holds a key. Protocol names match
 * exactly, case included. A service is read as a port as `strtol` reads it,
 * truncated to 16 bits.
 *
 * The ORB core calls it once its servers are started, and keeps the list as
 * `orb->local_profiles`.
 *
 * A second "IPv4" server without SSL, or a second server without SSL of
 * another protocol name, breaks a precondition and ends the process
 * (`!iiop->port`, `!giop->service`). Logs nothing else.
 *
 * @param orb The ORB whose servers are started.
 * @return A new profile list, owned by the caller (the ORB), released with
 *   IOP_shutdown_profiles().
 * @see own-profiles.c
 */
GSList  *IOP_start_profiles    (CORBA_ORB orb);
/**
 * Releases a profile list, every record on it and what they own. Called
 * with the ORB's `local_profiles` when the ORB shuts down; there is no test
 * for the shared list here, and the caller drops its pointer. Logs nothing
 * and cannot fail.
 *
 * @param profiles The list; NULL (the empty list) releases nothing.
 */
void     IOP_shutdown_profiles (GSList *profiles);
/**
 * Gives a new local object reference its profiles and key, and registers
 * it with the ORB. Starts the ORB's servers when it has none (so that
 * `local_profiles` exists); gives the reference the key of its object
 * adaptor's object when it has no key yet (a key it holds stays; with
 * neither it gets none); points `obj->profile_list` at the ORB's
 * `local_profiles`, the same list, not a copy; then calls
 * `Brenk_register_objref`.
 *
 * A NULL reference, one that has a profile list already, or one without an
 * ORB breaks a precondition and ends the process (`obj &&
 * (obj->profile_list == NULL) && obj->orb`). Logs nothing else.
 *
 * @param obj The new reference. It owns the key it is given, never the
 *   shared list.
 * @see own-profiles.c
 */
void     IOP_generate_profiles (CORBA_Object obj);
/**
 * Releases a reference's own profile list, every record on it and what they
 * own, and sets the head to NULL. Passes over the ORB's shared list: does
 * nothing when `orb` is not NULL and `*profiles` is `orb->local_profiles`.
 * Logs nothing and cannot fail.
 *
 * @param orb The ORB whose shared list is to be left alone, or NULL for no
 *   such test (the list is then released whatever it is).
 * @param profiles The address of the list head; NULL, or a NULL head, does
 *   nothing.
 */
void     IOP_delete_profiles   (CORBA_ORB orb, GSList **profiles);
/** @} */

/**
 * @name Wire encoding
 * @{
 */

/**
 * Writes one tagged profile into a message in CDR, in the host's byte
 * order: the tag, the length (patched in once the body is written) and the
 * body, an encapsulation whose byte-order octet is a copy of the buffer's
 * header flags. The key written into IIOP and vendor profiles and
 * complete-object-key components is the reference's (`obj->object_key`;
 * the empty key when it has none), never one held by a record. An absent
 * string is written as "". A 1.0 IIOP profile ends at its key unless it
 * has components or came with an empty list there (see
 * IOP_TAG_INTERNET_IOP_rec::components). A profile or component of unknown
 * kind is written as its octets came; so is an IIOP profile that kept
 * trailing octets, in the byte order it came in. Records are not changed.
 *
 * The caller writes the IOR's type id and profile count before the first
 * profile. Reports nothing: growing the buffer is the GIOP layer's affair.
 *
 * @param obj The reference whose key is written.
 * @param buf The message being written.
 * @param profile The profile record (a pointer to its IOP_Profile_rec head);
 *   its `iiop_version`, if it has one, is GIOP 1.0 to 1.2.
 * @see own-profiles.c
 */
void     IOP_profile_marshal   (CORBA_Object obj, SendBuffer *buf, gconstpointer profile);
/**
 * Reads an IOR (type id, profile count, profiles) at the receive buffer's
 * read position into a new list of profile records. Profiles and components
 * of unknown tags are kept as raw octets; one that fails to read (a length
 * past the end of its data, a version other than 1.0 to 1.2, a string that
 * does not end in its one NUL) fails the whole IOR, and so does a type id
 * that is not such a string in an IOR that is not nil. The read position is
 * left behind the last profile, or where the failure stopped.
 *
 * The type id is handed out in place: it points into the buffer's octets,
 * is not released by the caller and lives as long as the buffer. The keys
 * stay in the profiles until IOP_profiles_sync_objkey() moves them out.
 * An empty type id with no profile is the nil reference: FALSE, and
 * neither output is written.
 *
 * Logs `Ignoring incoming code_sets component` (warning level, once per
 * process) the first time a code sets component lists conversion code sets,
 * which the records do not keep.
 *
 * @param orb The ORB, handed to IOP_delete_profiles() for a partly read list;
 *   may be NULL.
 * @param buf The receive buffer, positioned at the IOR.
 * @param type_id Out: the type id (NUL-terminated, inside @p buf); may be
 *   NULL.
 * @param profiles Out: the new list, owned by the caller and released with
 *   IOP_delete_profiles(); NULL for no profile. May itself be NULL: the list
 *   read is then released.
 * @return FALSE on success; TRUE on failure, when nothing is written to the
 *   outputs and nothing is left to release.
 * @see read-ior.c
 */
gboolean Brenk_demarshal_IOR   (CORBA_ORB orb, RecvBuffer *buf,
                                char **type_id, GSList **profiles);
/** @} */

/**
 * @name Object keys
 * @{
 */

/**
 * Moves the object keys out of a received profile list (the harvest). Its
 * key slots, in list order, are the `object_key` of IIOP and vendor
 * profiles and of the complete-object-key components of multiple-components
 * profiles (not those on an IIOP or generic profile's list). The first key
 * met goes to the caller; each later one is compared with it and released;
 * every slot visited is left NULL. An empty slot after the first key is
 * passed over.
 *
 * While the latest comparison found different keys, logs after each further
 * profile, at warning level with no domain, the three lines
 * `Object Keys in different profiles don't match.`,
 * `Scream and Shout on iop-profiles-list@lists.iop-profiles.invalid` and
 * `.You might want to mention what ORB you're using`, each ending in a
 * newline. The first key is returned all the same.
 *
 * @param profiles The list; may be empty (NULL).
 * @return The harvested key, owned by the caller and released with
 *   `Brenk_free`; NULL when the list holds no key (the ORB's own profiles, or
 *   a list already harvested).
 * @see harvest-key.c
 */
IOP_ObjectKey *IOP_profiles_sync_objkey (GSList *profiles);
/**
 * Whether two keys hold the same octets: equal `_length` and equal
 * `_buffer`. No octet is read when the lengths differ; two empty keys are
 * equal. Logs nothing.
 *
 * @param a A key, not NULL.
 * @param b A key, not NULL.
 * @return TRUE (1) when equal, FALSE (0) otherwise.
 * @see compare-hash.c
 */
gboolean       IOP_ObjectKey_equal      (const IOP_ObjectKey *a, const IOP_ObjectKey *b);
/**
 * The hash of a key's octets: h = h × 31 + v from h = 0, over each octet v
 * taken as a signed 8-bit value (0xFF counts as −1), modulo 2³². Equal keys
 * hash alike; the empty key hashes to 0. Logs nothing.
 *
 * @param key A key, not NULL.
 * @return The 32-bit hash.
 * @see compare-hash.c
 */
guint32        IOP_ObjectKey_hash       (const IOP_ObjectKey *key);
/**
 * A copy of a key that shares nothing with it: `_maximum` and `_length` are
 * the source's `_length`, `_release` is TRUE. Logs nothing.
 *
 * @param key A key, or NULL.
 * @return A new key owned by the caller, released with `Brenk_free`; NULL
 *   when given NULL.
 * @see copy-profiles.c
 */
IOP_ObjectKey *IOP_ObjectKey_copy       (const IOP_ObjectKey *key);
/** @} */

/**
 * @name Profile services
 * @{
 */

/**
 * Whether two profiles name the same endpoint, as the ORB matches an
 * arriving reference with a known one. Profiles of different tags differ.
 * IIOP profiles are the same when port and host are; vendor profiles when
 * IPv6 port and socket path are; generic profiles when service, host and
 * protocol name are and at least one of the two references has a
 * multiple-components profile. Versions, components and keys are not
 * compared.
 *
 * Two multiple-components profiles are never the same: the first such
 * comparison in the process logs `IOP_profile_equal: no multiple components
 * support` (warning level). Two profiles of unknown kind are never the same
 * either, and each such comparison logs `No IOP_Profile_match for component`.
 * An IIOP or vendor profile that still holds a key breaks a precondition and
 * ends the process (`!iiop1->object_key && !iiop2->object_key`, or with
 * `os1`, `os2`).
 *
 * IOP_profile_equal remembers, per thread, whether the last two lists it
 * looked at hold a multiple-components profile, until a list is released
 * through the module: a list is not to be changed by hand between two
 * comparisons that use it.
 *
 * @param obj1 The first reference, not NULL; only its `profile_list` is read.
 * @param obj2 The second reference, not NULL; likewise.
 * @param profile1 A profile, normally of @p obj1's list; its key harvested.
 * @param profile2 A profile, normally of @p obj2's list; its key harvested.
 * @return TRUE when they name the same endpoint.
 * @see compare-hash.c
 */
gboolean IOP_profile_equal (CORBA_Object obj1, CORBA_Object obj2,
                            gconstpointer profile1, gconstpointer profile2);
/**
 * Folds a profile into a hash by XOR: its tag, then the string hashes
 * (`g_str_hash`) of an IIOP profile's host and its port, of a generic
 * profile's protocol name, host and service, or of a vendor profile's socket
 * path; the number of components of a multiple-components profile; the key
 * hash of an unknown profile's octets. Profiles that IOP_profile_equal()
 * finds the same fold in the same value; the order of folding does not
 * matter, and folding one profile twice undoes it. Logs nothing.
 *
 * @param profile The profile.
 * @param hash In and out: the caller's accumulator.
 * @see compare-hash.c
 */
void     IOP_profile_hash  (gconstpointer profile, guint32 *hash);
/**
 * A deep copy of a profile list: new records, strings, keys (also keys not
 * yet harvested), component lists and raw octets, sharing nothing with the
 * source, in the source's order at both levels, so that the copy writes the
 * same octets. Logs nothing.
 *
 * @param profiles The list; may be empty (NULL).
 * @return A new list owned by the caller, released with
 *   IOP_delete_profiles(); NULL for the empty list.
 * @see copy-profiles.c
 */
GSList  *IOP_profiles_copy (GSList *profiles);
/**
 * A one-line description of a profile for diagnostics:
 * `P-IIOP host:0xPORT 'KEY'` (the port in lower-case hex, the reference's key
 * with each octet as `%2x` prints it), `P-GIOP protocol:service:host`,
 * `P-OS socket_path:0xIP6PORT 'KEY'`, or <tt>P-\<None\></tt> for any other profile.
 * The key shown is the reference's (empty when it has none); an absent
 * string shows as nothing.
 *
 * An IIOP or vendor profile that still holds a key breaks a precondition
 * and ends the process (`!iiop->object_key`, `!os->object_key`).
 *
 * @param obj The reference whose key is shown.
 * @param profile The profile, its key harvested.
 * @return A new string owned by the caller, released with `g_free`.
 * @see describe.c
 */
char    *IOP_profile_dump  (CORBA_Object obj, gconstpointer profile);
/**
 * The connection parameters of a profile, for the connection layer. For an
 * IIOP profile: its version, "IPv4", its host, and its port printed in
 * decimal into @p portbuf; for a generic profile: its version, protocol
 * name, host and service ("" when absent); for a vendor profile with a
 * socket path: GIOP 1.0, "UNIX", "" and the path. The strings handed out
 * point into the profile, into the module's constants or into @p portbuf;
 * the caller releases none of them. Logs nothing.
 *
 * @param obj The reference; not used.
 * @param profile The profile.
 * @param iiop_version Out: the GIOP version to speak.
 * @param proto Out: the protocol name.
 * @param host Out: the host.
 * @param service Out: the service (port or path).
 * @param ssl Out: whether to use SSL; always set, always FALSE (SSL
 *   components are not looked at).
 * @param portbuf The caller's buffer of 8 characters, filled for IIOP
 *   profiles.
 * @return TRUE when the profile names an endpoint; FALSE for a
 *   multiple-components profile, a profile of unknown kind and a vendor
 *   profile without a socket path, when every output but @p ssl is left as
 *   it was.
 * @see describe.c
 */
gboolean IOP_profile_get_info (CORBA_Object obj, gconstpointer profile,
                               GIOP_VersionIndex *iiop_version,
                               const char **proto, const char **host,
                               const char **service, gboolean *ssl,
                               char *portbuf);
/** @} */

G_END_DECLS

#endif
