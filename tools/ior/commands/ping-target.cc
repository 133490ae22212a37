#include "commands/ping-target.h"

#include <unordered_set>

#include "common/text-escape.h"
#include "ref/secure-endpoints.h"
#include "view/component-view.h"
#include "wire/fields.h"
#include "wire/tags.h"

namespace {

using ior::wire::Field;
using ior::wire::kNoNode;

class Targets {
 public:
  explicit Targets(const DecodedRef &ref) : ref_(ref) {}

  // Adds the address unless it is listed already.
  void add(std::string protocol, std::string host, std::string service, GIOP_VersionIndex version,
           const IOP_ObjectKey &key, std::string source, bool omniorb_socket = false, bool tls = false) {
    // A socket is its path, whatever host the profile names with it.
    std::string id = (tls ? "tls\0" : "") + protocol + '\0' + (protocol == "UNIX" ? "" : host) + '\0' + service;
    if (!seen_.insert(std::move(id)).second) return;
    RefTarget t;
    t.protocol = std::move(protocol);
    t.host = std::move(host);
    t.service = std::move(service);
    t.version = version;
    t.key = key;
    t.source = std::move(source);
    t.omniorb_socket = omniorb_socket;
    t.tls = tls;
    bool unix_socket = t.protocol == "UNIX";
    t.kinds = unix_socket ? guint(kAddressUnixSocket) : host_literal_kinds(t.host.c_str());
    t.where = unix_socket ? "unix:" + text_escape(t.service.c_str())
                          : ior::view::address_text(text_escape(t.host.c_str()), guint16(atoi(t.service.c_str())));
    out_.push_back(std::move(t));
  }

  // The key a profile's node holds, or the reference's own.
  IOP_ObjectKey key_of(guint32 profile) const {
    guint32 k = profile == kNoNode ? kNoNode : ref_.tree.child(profile, Field::kObjectKey);
    if (k == kNoNode) return ref_.obj->object_key ? *ref_.obj->object_key : IOP_ObjectKey{};
    IOP_ObjectKey key{};
    key._length = key._maximum = guint32(ref_.tree[k].value_length);
    key._buffer = const_cast<guint8 *>(ref_.tree.value_octets(ref_.tree[k]));
    return key;
  }

  std::vector<RefTarget> take() { return std::move(out_); }

 private:
  const DecodedRef &ref_;
  std::unordered_set<std::string> seen_;
  std::vector<RefTarget> out_;
};

// Whether the profile names an SSL or CSIv2 transport, the way to a server
// whose plain port is 0.
bool has_secure_transport(const ior::wire::Tree &t, guint32 profile) {
  for (guint32 c : ior::wire::children(t, t.child(profile, Field::kComponents)))
    if (t[c].value == IOP_TAG_SSL_SEC_TRANS || t[c].value == ior::wire::kTagCsiSecMechList) return true;
  return false;
}

std::string component_path(guint index, guint32 c, const ior::wire::Tree &t) {
  return "profiles[" + std::to_string(index) + "].components[" + std::to_string(t[c].index) + "]";
}

// Where a secure endpoint is in the reference: an SSL component, or one
// address of a CSIv2 component's TLS transport.
std::string endpoint_path(const SecureEndpoint &e, guint index, const ior::wire::Tree &t) {
  guint32 at = t[e.node].parent;  // the component's data, or the TLS address
  if (e.source == SecureEndpoint::Source::kSslComponent) return component_path(index, t[at].parent, t);
  return t.path(at);
}

// Why a profile of port 0 gave no address.
std::string no_address(const std::string &profile, bool secure, TlsMode mode) {
  if (!secure) return profile + " has port 0 (no plain TCP address) and names no socket";
  if (mode == TlsMode::kNone)
    return profile + " has only an SSL address (port 0 for plain TCP), and this command does not speak SSL";
  if (mode == TlsMode::kNever)
    return profile + " has only an SSL address (port 0 for plain TCP), which --tls never leaves out";
  return profile + " has port 0 (no plain TCP address), and its secure transport names no port to connect to";
}

}  // namespace

std::vector<RefTarget> ref_targets(const DecodedRef &ref, std::string *why, TlsMode mode) {
  bool plain = mode != TlsMode::kOnly, secure = mode == TlsMode::kAuto || mode == TlsMode::kOnly;
  std::vector<SecureEndpoint> endpoints = secure ? secure_endpoints(ref) : std::vector<SecureEndpoint>{};
  Targets out(ref);
  std::string refused;
  guint index = 0;
  const ior::wire::Tree &t = ref.tree;
  for (GSList *l = ref.nil ? nullptr : ref.obj->profile_list; l; l = l->next, index++) {
    GIOP_VersionIndex version;
    const char *proto = nullptr, *host = nullptr, *service = nullptr;
    gboolean ssl;
    char port_buf[8];
    if (!IOP_profile_get_info(ref.obj, l->data, &version, &proto, &host, &service, &ssl, port_buf)) continue;
    std::string profile = "profiles[" + std::to_string(index) + "]";
    if (g_strcmp0(proto, "IPv4") && g_strcmp0(proto, "IPv6") && g_strcmp0(proto, "UNIX")) {
      if (refused.empty())
        refused = profile + " names protocol " + text_quoted(proto) + ", which ping does not speak";
      continue;
    }
    guint32 node = index < ref.profiles.size() ? ref.profiles[index] : kNoNode;
    IOP_ObjectKey key = out.key_of(node);
    // Port 0 is no TCP address: a server that listens only on SSL, or
    // only on a UNIX-domain socket, writes it.
    bool no_port = g_strcmp0(proto, "UNIX") && g_strcmp0(service, "0") == 0;
    bool iiop = node != kNoNode && static_cast<const IOP_Profile_rec *>(l->data)->tag == IOP_TAG_INTERNET_IOP;
    if (!no_port && plain)
      out.add(proto, host ? host : "", service ? service : "", version, key, profile);
    guint32 list = iiop ? t.child(node, Field::kComponents) : kNoNode;
    // The secure addresses: each SSL component's port on the profile's
    // host, each TLS address of its CSIv2 mechanisms.
    bool secured = false;
    for (const SecureEndpoint &e : endpoints) {
      if (e.profile != index || e.port == 0) continue;
      std::string family = e.source == SecureEndpoint::Source::kSslComponent ? proto
                            : e.host.find(':') != std::string::npos         ? "IPv6"
                                                                            : "IPv4";
      out.add(family, e.host, std::to_string(e.port), version, key, endpoint_path(e, index, t), false, true);
      secured = true;
    }
    if (no_port && refused.empty() && !secured) refused = no_address(profile, has_secure_transport(t, node), mode);
    if (!iiop) continue;
    if (!plain) continue;
    // omniORB's socket first, when the TCP address refuses (or is port
    // 0), then the alternate addresses.
    for (guint32 c : ior::wire::children(t, list)) {
      guint32 data = t[c].value == ior::wire::kTagOmniorbUnixTrans ? t.child(c, Field::kComponentData) : kNoNode;
      guint32 path = t.child(data, Field::kUnixPath);
      if (path == kNoNode) continue;
      out.add("UNIX", "", t.text(path), version, key, component_path(index, c, t), true);
    }
    for (guint32 c : ior::wire::children(t, list)) {
      guint32 data = t[c].value == ior::wire::kTagAlternateIiopAddress ? t.child(c, Field::kComponentData) : kNoNode;
      if (data == kNoNode) continue;
      std::string alt = t.text(t.child(data, Field::kAlternateHost));
      auto port = guint16(t[t.child(data, Field::kAlternatePort)].value);
      if (port == 0) continue;
      std::string family = alt.find(':') != std::string::npos ? "IPv6" : "IPv4";
      out.add(family, alt, std::to_string(port), version, key, component_path(index, c, t));
    }
  }
  std::vector<RefTarget> all = out.take();
  if (all.empty() && refused.empty() && mode == TlsMode::kOnly)
    refused = "no profile names a secure address (an SSL component or a CSIv2 TLS address with a port), and --tls only leaves out the plain ones";
  if (all.empty()) *why = !refused.empty() ? refused : "no profile with an address that ping can connect to";
  return all;
}
