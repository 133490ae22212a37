/*
 * Builds profile and component records for suites that pass them straight to the module. A builder
 * takes a zeroed record from record<T>(), fills the fields it is given, duplicates strings, and
 * returns the generic record type so that different kinds fit in one list. Keys and component
 * lists are stored as the pointers passed in, so the record takes them over: giving one key or
 * list to two records would have it released twice.
 */
#include "support/records.h"

GSList *list_of(std::initializer_list<gpointer> items) {
  GSList *list = nullptr;
  // Prepending avoids a walk to the tail for each item; the single reverse then restores the
  // order. Items a, b, c are first linked as c, b, a.
  for (gpointer item : items) list = g_slist_prepend(list, item);
  return g_slist_reverse(list);
}

void set_octets(CORBA_sequence_CORBA_octet *seq, const Octets &octets, gboolean release) {
  seq->_maximum = seq->_length = guint32(octets.size());
  // No octets gives a null buffer with length 0, the same shape the wire tests expect of the
  // readers.
  seq->_buffer = octets.empty() ? nullptr : static_cast<guint8 *>(g_memdup2(octets.data(), octets.size()));
  seq->_release = release;
}

// Taking gpointer lets one helper accept each record type, but it drops type checking: from here
// on only the tag tells which struct lies behind the pointer.
static IOP_Component_rec *as_component(gpointer rec) { return static_cast<IOP_Component_rec *>(rec); }
static IOP_Profile_rec *as_profile(gpointer rec) { return static_cast<IOP_Profile_rec *>(rec); }

IOP_Component_rec *ssl_component(guint32 supports, guint32 requires_, guint16 port) {
  auto *c = record<IOP_TAG_SSL_SEC_TRANS_rec>(IOP_TAG_SSL_SEC_TRANS);
  c->target_supports = supports;
  c->target_requires = requires_;
  c->port = port;
  return as_component(c);
}

IOP_Component_rec *generic_ssl_component(const char *service) {
  auto *c = record<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec>(IOP_TAG_GENERIC_SSL_SEC_TRANS);
  // g_strdup(nullptr) gives nullptr, so a null service builds a component without one.
  c->service = g_strdup(service);
  return as_component(c);
}

IOP_Component_rec *code_sets_component() { return as_component(record<IOP_TAG_CODE_SETS_rec>(IOP_TAG_CODE_SETS)); }

IOP_Component_rec *key_component(IOP_ObjectKey *key) {
  auto *c = record<IOP_TAG_COMPLETE_OBJECT_KEY_rec>(IOP_TAG_COMPLETE_OBJECT_KEY);
  c->object_key = key;
  return as_component(c);
}

IOP_Component_rec *unknown_component(guint32 tag, const Octets &octets, gboolean release) {
  auto *c = record<IOP_UnknownComponent_rec>(tag);
  set_octets(&c->component_data, octets, release);
  return as_component(c);
}

IOP_Profile_rec *iiop_profile(const char *host, guint16 port, GIOP_VersionIndex version, IOP_ObjectKey *key,
                              GSList *components) {
  auto *p = record<IOP_TAG_INTERNET_IOP_rec>(IOP_TAG_INTERNET_IOP);
  p->iiop_version = version;
  p->host = g_strdup(host);
  p->port = port;
  p->object_key = key;
  p->components = components;
  return as_profile(p);
}

IOP_Profile_rec *generic_profile(const char *protocol, const char *host, const char *service, GIOP_VersionIndex version,
                                 GSList *components) {
  auto *p = record<IOP_TAG_GENERIC_IOP_rec>(IOP_TAG_GENERIC_IOP);
  p->iiop_version = version;
  p->protocol_name = g_strdup(protocol);
  p->host = g_strdup(host);
  p->service = g_strdup(service);
  p->components = components;
  return as_profile(p);
}

IOP_Profile_rec *vendor_profile(const char *socket_path, guint16 ip6_port, IOP_ObjectKey *key) {
  auto *p = record<IOP_TAG_BRENK_SPECIFIC_rec>(IOP_TAG_BRENK_SPECIFIC);
  p->socket_path = g_strdup(socket_path);
  p->ip6_port = ip6_port;
  p->object_key = key;
  return as_profile(p);
}

IOP_Profile_rec *multiple_components_profile(GSList *components) {
  auto *p = record<IOP_TAG_MULTIPLE_COMPONENTS_rec>(IOP_TAG_MULTIPLE_COMPONENTS);
  p->components = components;
  return as_profile(p);
}

IOP_Profile_rec *unknown_profile(guint32 tag, const Octets &octets, gboolean release) {
  auto *p = record<IOP_UnknownProfile_rec>(tag);
  set_octets(&p->profile_data, octets, release);
  return as_profile(p);
}

IOP_Profile_rec *with_component(IOP_Profile_rec *iiop, IOP_Component_rec *component) {
  // The tag is not checked, so the argument must be an IIOP record; another kind would have its
  // memory read with the wrong layout.
  auto *rec = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(iiop);
  // The result must be stored back, since appending to an empty list creates a new head.
  rec->components = g_slist_append(rec->components, component);
  return iiop;
}
