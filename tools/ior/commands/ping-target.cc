#include "commands/ping-target.h"

#include "common/text-escape.h"
#include "view/component-view.h"
#include "wire/fields.h"
#include "wire/tags.h"

namespace {

RefTarget make_target(const DecodedRef &ref, std::string protocol, std::string host, std::string service,
                      GIOP_VersionIndex version) {
  RefTarget t;
  t.protocol = std::move(protocol);
  t.host = std::move(host);
  t.service = std::move(service);
  t.version = version;
  if (ref.obj->object_key) t.key = *ref.obj->object_key;
  t.where = t.protocol == "UNIX" ? "unix:" + text_escape(t.service.c_str())
                                 : ior::view::address_text(text_escape(t.host.c_str()), guint16(atoi(t.service.c_str())));
  return t;
}

}  // namespace

std::vector<RefTarget> ref_targets(const DecodedRef &ref, std::string *why) {
  using ior::wire::Field;
  std::vector<RefTarget> out;
  std::string refused;
  guint index = 0;
  for (GSList *l = ref.nil ? nullptr : ref.obj->profile_list; l; l = l->next, index++) {
    GIOP_VersionIndex version;
    const char *proto = nullptr, *host = nullptr, *service = nullptr;
    gboolean ssl;
    char port_buf[8];
    if (!IOP_profile_get_info(ref.obj, l->data, &version, &proto, &host, &service, &ssl, port_buf)) continue;
    if (g_strcmp0(proto, "IPv4") && g_strcmp0(proto, "IPv6") && g_strcmp0(proto, "UNIX")) {
      if (refused.empty())
        refused = "profiles[" + std::to_string(index) + "] names protocol " + text_quoted(proto) +
                  ", which ping does not speak";
      continue;
    }
    out.push_back(make_target(ref, proto, host ? host : "", service ? service : "", version));
    if (static_cast<const IOP_Profile_rec *>(l->data)->tag != IOP_TAG_INTERNET_IOP || index >= ref.profiles.size())
      continue;
    const ior::wire::Tree &t = ref.tree;
    for (guint32 c : ior::wire::children(t, t.child(ref.profiles[index], Field::kComponents))) {
      guint32 data = t[c].value == ior::wire::kTagAlternateIiopAddress ? t.child(c, Field::kComponentData)
                                                                        : ior::wire::kNoNode;
      if (data == ior::wire::kNoNode) continue;
      std::string alt = t.text(t.child(data, Field::kAlternateHost));
      auto port = guint16(t[t.child(data, Field::kAlternatePort)].value);
      std::string family = alt.find(':') != std::string::npos ? "IPv6" : "IPv4";
      out.push_back(make_target(ref, family, alt, std::to_string(port), version));
    }
  }
  if (out.empty()) *why = !refused.empty() ? refused : "no profile with an address that ping can connect to";
  return out;
}

bool ref_target(const DecodedRef &ref, RefTarget *out, std::string *why) {
  std::vector<RefTarget> all = ref_targets(ref, why);
  if (all.empty()) return false;
  *out = std::move(all.front());
  return true;
}
