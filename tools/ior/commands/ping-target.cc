#include "commands/ping-target.h"

#include "common/text-escape.h"
#include "view/component-view.h"

bool ref_target(const DecodedRef &ref, RefTarget *out, std::string *why) {
  const char *proto = nullptr, *host = nullptr, *service = nullptr;
  gboolean ssl;
  char port_buf[8];
  bool found = false;
  guint index = 0;
  for (GSList *l = ref.nil ? nullptr : ref.obj->profile_list; l && !found; l = l->next, index++)
    found = IOP_profile_get_info(ref.obj, l->data, &out->version, &proto, &host, &service, &ssl, port_buf);
  if (!found) {
    *why = "no profile that this ORB can connect through";
    return false;
  }
  index--;
  if (g_strcmp0(proto, "IPv4") && g_strcmp0(proto, "IPv6") && g_strcmp0(proto, "UNIX")) {
    *why = "profiles[" + std::to_string(index) + "] names protocol \"" + text_escape(proto) +
           "\", which ping does not speak";
    return false;
  }
  out->protocol = proto;
  out->host = host ? host : "";
  out->service = service ? service : "";
  if (ref.obj->object_key) out->key = *ref.obj->object_key;
  out->where = g_strcmp0(proto, "UNIX") == 0 ? "unix:" + text_escape(service)
                                             : ior::view::address_text(text_escape(host), guint16(atoi(service)));
  return true;
}
