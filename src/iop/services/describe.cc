#include "iop/iop-profiles.h"

#include "iop/iop-assert.h"
#include "iop/iop-internal.h"
#include "iop/services/absent-string.h"

using iop::or_empty;

namespace {

// The reference's key as text; a reference without a key shows it empty.
char *key_text(CORBA_Object obj) { return obj->object_key ? IOP_ObjectKey_dump(obj->object_key) : g_strdup(""); }

}  // namespace

char *IOP_profile_dump(CORBA_Object obj, gconstpointer profile) {
  GString *s = g_string_sized_new(64);
  auto *p = static_cast<const IOP_Profile_rec *>(profile);
  if (p->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop = static_cast<const IOP_TAG_INTERNET_IOP_rec *>(profile);
    IOP_ASSERT(!iiop->object_key);
    char *key = key_text(obj);
    g_string_printf(s, "P-IIOP %s:0x%x '%s'", or_empty(iiop->host), guint(iiop->port), key);
    g_free(key);
  } else if (p->tag == IOP_TAG_GENERIC_IOP) {
    auto *giop = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(profile);
    g_string_printf(s, "P-GIOP %s:%s:%s", or_empty(giop->protocol_name), or_empty(giop->service), or_empty(giop->host));
  } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
    auto *os = static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(profile);
    IOP_ASSERT(!os->object_key);
    char *key = key_text(obj);
    g_string_printf(s, "P-OS %s:0x%x '%s'", or_empty(os->socket_path), guint(os->ip6_port), key);
    g_free(key);
  } else {
    g_string_assign(s, "P-<None>");
  }
  return g_string_free(s, FALSE);
}
