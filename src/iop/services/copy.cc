#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"
#include "iop/list-builder.h"
#include "iop/list-lookahead.h"

namespace {

// Raw octets go through the ORB core's copier, whose buffers are g_free-able
// as the records' release expects.
void copy_octets(CORBA_sequence_CORBA_octet *dst, const CORBA_sequence_CORBA_octet *src) {
  gconstpointer from = src;
  gpointer to = dst;
  Brenk_copy_value_core(&from, &to, TC_CORBA_sequence_CORBA_octet);
}

}  // namespace

void IOP_TAG_INTERNET_IOP_copy(IOP_TAG_INTERNET_IOP_rec *dst, const IOP_TAG_INTERNET_IOP_rec *src) {
  dst->iiop_version = src->iiop_version;
  dst->host = g_strdup(src->host);
  dst->port = src->port;
  dst->object_key = IOP_ObjectKey_copy(src->object_key);
  dst->components = IOP_components_copy(src->components);
  if (src->trailing_octets._length) copy_octets(&dst->trailing_octets, &src->trailing_octets);
  dst->trailing_phase = src->trailing_phase;
  dst->trailing_little_endian = src->trailing_little_endian;
  dst->empty_list_behind_key = src->empty_list_behind_key;
}

void IOP_TAG_GENERIC_IOP_copy(IOP_TAG_GENERIC_IOP_rec *dst, const IOP_TAG_GENERIC_IOP_rec *src) {
  dst->iiop_version = src->iiop_version;
  dst->protocol_name = g_strdup(src->protocol_name);
  dst->host = g_strdup(src->host);
  dst->service = g_strdup(src->service);
  dst->components = IOP_components_copy(src->components);
}

void IOP_TAG_MULTIPLE_COMPONENTS_copy(IOP_TAG_MULTIPLE_COMPONENTS_rec *dst, const IOP_TAG_MULTIPLE_COMPONENTS_rec *src) {
  dst->components = IOP_components_copy(src->components);
}

void IOP_TAG_BRENK_SPECIFIC_copy(IOP_TAG_BRENK_SPECIFIC_rec *dst, const IOP_TAG_BRENK_SPECIFIC_rec *src) {
  dst->socket_path = g_strdup(src->socket_path);
  dst->ip6_port = src->ip6_port;
  dst->object_key = IOP_ObjectKey_copy(src->object_key);
}

void IOP_UnknownProfile_copy(IOP_UnknownProfile_rec *dst, const IOP_UnknownProfile_rec *src) {
  copy_octets(&dst->profile_data, &src->profile_data);
}

void IOP_TAG_CODE_SETS_copy(IOP_TAG_CODE_SETS_rec *, const IOP_TAG_CODE_SETS_rec *) {}

void IOP_TAG_COMPLETE_OBJECT_KEY_copy(IOP_TAG_COMPLETE_OBJECT_KEY_rec *dst, const IOP_TAG_COMPLETE_OBJECT_KEY_rec *src) {
  dst->object_key = IOP_ObjectKey_copy(src->object_key);
}

void IOP_TAG_SSL_SEC_TRANS_copy(IOP_TAG_SSL_SEC_TRANS_rec *dst, const IOP_TAG_SSL_SEC_TRANS_rec *src) {
  dst->port = src->port;
  dst->target_supports = src->target_supports;
  dst->target_requires = src->target_requires;
  dst->standard_layout = src->standard_layout;
}

void IOP_TAG_GENERIC_SSL_SEC_TRANS_copy(IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *dst, const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *src) {
  dst->service = g_strdup(src->service);
}

void IOP_UnknownComponent_copy(IOP_UnknownComponent_rec *dst, const IOP_UnknownComponent_rec *src) {
  copy_octets(&dst->component_data, &src->component_data);
}

namespace {

// The new record of the source's kind, empty but for its tag, filled by the
// per-tag copy.
template <typename T, typename Head>
Head *copy_as(const Head *src, void (*fill)(T *, const T *)) {
  T *dst = iop::new_record<T>(src->tag);
  fill(dst, reinterpret_cast<const T *>(src));
  return reinterpret_cast<Head *>(dst);
}

}  // namespace

IOP_Profile_rec *IOP_profile_copy(const IOP_Profile_rec *src) {
  if (src->tag == IOP_TAG_MULTIPLE_COMPONENTS) return copy_as(src, IOP_TAG_MULTIPLE_COMPONENTS_copy);
  if (src->tag == IOP_TAG_INTERNET_IOP) return copy_as(src, IOP_TAG_INTERNET_IOP_copy);
  if (src->tag == IOP_TAG_GENERIC_IOP) return copy_as(src, IOP_TAG_GENERIC_IOP_copy);
  if (src->tag == IOP_TAG_BRENK_SPECIFIC) return copy_as(src, IOP_TAG_BRENK_SPECIFIC_copy);
  return copy_as(src, IOP_UnknownProfile_copy);
}

IOP_Component_rec *IOP_component_copy(const IOP_Component_rec *src) {
  if (src->tag == IOP_TAG_COMPLETE_OBJECT_KEY) return copy_as(src, IOP_TAG_COMPLETE_OBJECT_KEY_copy);
  if (src->tag == IOP_TAG_CODE_SETS) return copy_as(src, IOP_TAG_CODE_SETS_copy);
  if (src->tag == IOP_TAG_SSL_SEC_TRANS) return copy_as(src, IOP_TAG_SSL_SEC_TRANS_copy);
  if (src->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) return copy_as(src, IOP_TAG_GENERIC_SSL_SEC_TRANS_copy);
  return copy_as(src, IOP_UnknownComponent_copy);
}

// Copies keep the source's order: list order is wire order, and a copy in
// any other order would write a different IOR.
GSList *IOP_components_copy(GSList *components) {
  iop::ListBuilder list;
  for (GSList *l = components; l; l = l->next) list.append(IOP_component_copy(static_cast<IOP_Component_rec *>(l->data)));
  return list.head;
}

GSList *IOP_profiles_copy(GSList *profiles) {
  iop::ListBuilder list;
  iop::ProfileLookahead ahead;
  for (GSList *l = profiles; l; l = l->next) {
    ahead.step(l);
    list.append(IOP_profile_copy(static_cast<IOP_Profile_rec *>(l->data)));
  }
  return list.head;
}
