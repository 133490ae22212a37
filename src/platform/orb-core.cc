/*
 * Allocates and releases octet-sequence values, and creates and destroys the ORB, adaptor objects
 * and references. Servers gather on a private list, which the first start turns into the public
 * server_list before the ORB's own profiles are built. References can be entered in a table held
 * by the ORB and are taken out on release, which reads the ORB, so they have to go before it does.
 */
#include "iop/iop-profiles.h"

#include <cstring>

struct CORBA_TypeCode_struct TC_CORBA_sequence_CORBA_octet_struct = {"IDL:omg.org/CORBA/OctetSeq:1.0"};

namespace {

// Every typed value carries its TypeCode just in front of it, so that
// Brenk_free knows how deep to release. The header keeps the value at a
// 16-octet boundary.
struct alignas(16) ValueHead {
  CORBA_TypeCode tc;
};

ValueHead *head_of(gpointer value) { return static_cast<ValueHead *>(value) - 1; }

}  // namespace

gpointer Brenk_small_alloc(CORBA_TypeCode tc) {
  g_return_val_if_fail(tc == TC_CORBA_sequence_CORBA_octet, nullptr);
  // Zeroed by hand: calloc would bypass malloc's per-thread cache.
  auto *head = static_cast<ValueHead *>(g_malloc(sizeof(ValueHead) + sizeof(CORBA_sequence_CORBA_octet)));
  head->tc = tc;
  auto *seq = reinterpret_cast<CORBA_sequence_CORBA_octet *>(head + 1);
  *seq = CORBA_sequence_CORBA_octet{};
  return seq;
}

// No ValueHead stands in front of this block, so it goes to g_free and not to Brenk_free. One
// element is one octet; for n of 0 g_malloc gives NULL.
gpointer Brenk_small_allocbuf(CORBA_TypeCode tc, guint32 n) {
  g_return_val_if_fail(tc == TC_CORBA_sequence_CORBA_octet, nullptr);
  return g_malloc(n);
}

// The value must come from Brenk_small_alloc, because the block being freed starts one ValueHead,
// 16 octets, before it.
void Brenk_free(gpointer value) {
  if (!value) return;
  ValueHead *head = head_of(value);
  auto *seq = static_cast<CORBA_sequence_CORBA_octet *>(value);
  if (seq->_release) g_free(seq->_buffer);
  g_free(head);
}

void Brenk_free_T(gpointer value) { Brenk_free(value); }

void Brenk_copy_value_core(gconstpointer *src, gpointer *dst, CORBA_TypeCode tc) {
  g_return_if_fail(tc == TC_CORBA_sequence_CORBA_octet);
  auto *from = static_cast<const CORBA_sequence_CORBA_octet *>(*src);
  auto *to = static_cast<CORBA_sequence_CORBA_octet *>(*dst);
  // What the destination held is overwritten, not released. Spare room is not carried over: a
  // source with maximum 64 and length 5 yields 5 and 5.
  to->_maximum = to->_length = from->_length;
  to->_buffer = from->_length ? static_cast<guint8 *>(g_memdup2(from->_buffer, from->_length)) : nullptr;
  to->_release = TRUE;
  *src = from + 1;
  *dst = to + 1;
}

// --- the ORB ----------------------------------------------------------------

namespace {

// server must stay first, since server_free casts a list's Server pointer back to the whole
// record. server.protocol points at the member beside it, so a record must stay at its address.
struct ServerRec {
  Server server;
  Brenk_Protocol protocol;
};

// pub must stay first: callers hold its address, and impl casts that back to the whole record.
struct OrbImpl {
  struct CORBA_ORB_type pub;
  GSList *configured;     // ServerRec, in the order given
  GHashTable *registered; // CORBA_Object set
  gboolean started;
};

OrbImpl *impl(CORBA_ORB orb) { return reinterpret_cast<OrbImpl *>(orb); }

void server_free(gpointer data) {
  auto *rec = static_cast<ServerRec *>(data);
  g_free(const_cast<char *>(rec->protocol.name));
  g_free(rec->server.local_host);
  g_free(rec->server.local_service);
  g_free(rec);
}

}  // namespace

CORBA_ORB Brenk_ORB_new(GIOP_VersionIndex giop_version) {
  auto *orb = g_new0(OrbImpl, 1);
  orb->pub.giop_version = giop_version;
  orb->registered = g_hash_table_new(g_direct_hash, g_direct_equal);
  return &orb->pub;
}

void Brenk_ORB_add_server(CORBA_ORB orb, const char *protocol_name, const char *host,
                          const char *service, gboolean ssl) {
  auto *rec = g_new0(ServerRec, 1);
  rec->protocol.name = g_strdup(protocol_name);
  rec->server.protocol = &rec->protocol;
  rec->server.local_host = g_strdup(host);
  rec->server.local_service = g_strdup(service);
  rec->server.options = ssl ? SERVER_SSL : 0;
  // Prepending puts the newest first, which the start reverses. A server added after the start
  // stays on this list until the ORB is destroyed.
  impl(orb)->configured = g_slist_prepend(impl(orb)->configured, rec);
}

void Brenk_ORB_start_servers(CORBA_ORB orb) {
  OrbImpl *o = impl(orb);
  if (o->started) return;
  o->started = TRUE;
  // Server is the first member of ServerRec: the list holds Server pointers.
  orb->server_list = g_slist_reverse(o->configured);
  // The reversal reuses the same cells, so a pointer left here would make Brenk_ORB_destroy free
  // records twice.
  o->configured = nullptr;
  orb->local_profiles = IOP_start_profiles(orb);
}

void Brenk_ORB_destroy(CORBA_ORB orb) {
  if (!orb) return;
  OrbImpl *o = impl(orb);
  IOP_shutdown_profiles(orb->local_profiles);
  g_slist_free_full(orb->server_list, server_free);
  g_slist_free_full(g_slist_reverse(o->configured), server_free);
  g_hash_table_unref(o->registered);
  g_free(o);
}

guint Brenk_ORB_n_registered(CORBA_ORB orb) { return g_hash_table_size(impl(orb)->registered); }

// --- object adaptor objects and references ----------------------------------

struct Brenk_OAObject {
  GBytes *id;
};

Brenk_OAObject *Brenk_OAObject_new(const guint8 *id, gsize len) {
  auto *oa = g_new0(Brenk_OAObject, 1);
  oa->id = g_bytes_new(id, len);
  return oa;
}

void Brenk_OAObject_free(Brenk_OAObject *oa) {
  if (!oa) return;
  g_bytes_unref(oa->id);
  g_free(oa);
}

CORBA_sequence_CORBA_octet *Brenk_OAObject_object_to_objkey(Brenk_OAObject *oa) {
  gsize len;
  auto *id = static_cast<const guint8 *>(g_bytes_get_data(oa->id, &len));
  auto *key = static_cast<CORBA_sequence_CORBA_octet *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  key->_maximum = key->_length = guint32(len);
  key->_buffer = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, guint32(len)));
  key->_release = TRUE;
  if (len) memcpy(key->_buffer, id, len);
  return key;
}

// The adaptor object is only borrowed: releasing the reference does not free it.
CORBA_Object Brenk_Object_new(CORBA_ORB orb, Brenk_OAObject *oa_object) {
  auto *obj = g_new0(struct CORBA_Object_type, 1);
  obj->orb = orb;
  obj->oa_object = oa_object;
  return obj;
}

void Brenk_Object_release(CORBA_Object obj) {
  if (!obj) return;
  // Done while the record still exists, so that the table keeps no address of freed memory. A
  // reference without an ORB has no table to leave.
  if (obj->orb) g_hash_table_remove(impl(obj->orb)->registered, obj);
  IOP_delete_profiles(obj->orb, &obj->profile_list);
  Brenk_free(obj->object_key);
  g_free(obj);
}

// The table is keyed by address and owns nothing: a reference registered twice counts once.
// obj->orb must be set.
void Brenk_register_objref(CORBA_Object obj) { g_hash_table_add(impl(obj->orb)->registered, obj); }
