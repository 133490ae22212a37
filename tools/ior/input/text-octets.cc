#include "input/text-octets.h"

#include <string>

#include "common/errors.h"
#include "input/corbaloc.h"
#include "iop/iop-profiles.h"
#include "platform/objref.h"

namespace {

// The URL's addresses as IIOP profiles and its key as the reference's key,
// written by the module's writer.
char *corbaloc_to_string(const CorbalocAddrs &addrs) {
  Brenk_OAObject *oa = Brenk_OAObject_new(addrs.key, addrs.key_len);
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  obj->object_key = Brenk_OAObject_object_to_objkey(oa);
  Brenk_OAObject_free(oa);
  GSList *list = nullptr;
  for (guint i = 0; i < addrs.n_addrs; i++) {
    // A record as the module's own are: zeroed, then filled in.
    auto *iiop = g_new0(IOP_TAG_INTERNET_IOP_rec, 1);
    iiop->tag = IOP_TAG_INTERNET_IOP;
    iiop->iiop_version = GIOP_VersionIndex(addrs.addrs[i].minor);
    iiop->host = g_strdup(addrs.addrs[i].host);
    iiop->port = addrs.addrs[i].port;
    list = g_slist_prepend(list, iiop);
  }
  obj->profile_list = g_slist_reverse(list);
  char *s = Brenk_object_to_string(obj, "");
  Brenk_Object_release(obj);
  return s;
}

}  // namespace

GBytes *ior_text_octets(const char *text, GError **error) {
  const char *start = text;
  while (g_ascii_isspace(*start)) start++;
  if (!*start) {
    g_set_error(error, IOR_INPUT_ERROR, IOR_INPUT_ERROR_EMPTY, "empty input");
    return nullptr;
  }
  char *written = nullptr;
  if (g_ascii_strncasecmp(start, "corbaloc:", 9) == 0) {
    std::string url(start);
    while (!url.empty() && g_ascii_isspace(url.back())) url.pop_back();
    CorbalocAddrs addrs{};
    if (!ior_corbaloc_parse(url.c_str(), &addrs, error)) return nullptr;
    written = corbaloc_to_string(addrs);
    ior_corbaloc_clear(&addrs);
    text = written;
  }
  GBytes *octets = Brenk_string_to_octets(text, error);
  g_free(written);
  return octets;
}

