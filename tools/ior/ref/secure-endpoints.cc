#include "ref/secure-endpoints.h"

#include "iop/iop-profiles.h"
#include "wire/tags.h"

using ior::wire::Field;
using ior::wire::kNoNode;
using ior::wire::Tree;

namespace {

guint32 value_of(const Tree &t, guint32 parent, Field f) {
  guint32 n = t.child(parent, f);
  return n == kNoNode ? 0 : guint32(t[n].value);
}

// The TLS addresses of one CSIv2 component's mechanisms.
void csi_tls(const Tree &t, guint32 data, gsize profile, std::vector<SecureEndpoint> *out) {
  for (guint32 m : ior::wire::children(t, t.child(data, Field::kCsiMechanisms))) {
    if (t[m].field != Field::kCsiMechanism) continue;
    guint32 transport = t.child(m, Field::kCsiTransportMech);
    if (value_of(t, transport, Field::kCsiTransportTag) != ior::wire::kTagTlsSecTrans) continue;
    guint32 tls = t.child(transport, Field::kCsiTransportEncaps);
    if (tls == kNoNode) continue;
    guint32 target_supports = value_of(t, tls, Field::kCsiTargetSupports);
    guint32 target_requires = value_of(t, tls, Field::kCsiTargetRequires);
    for (guint32 a : ior::wire::children(t, t.child(tls, Field::kCsiAddresses))) {
      if (t[a].field != Field::kCsiAddress) continue;
      guint32 port = t.child(a, Field::kCsiAddressPort);
      out->push_back({SecureEndpoint::Source::kCsiTls, t.text(t.child(a, Field::kCsiAddressHost)),
                      guint16(t[port].value), target_supports, target_requires, profile, port});
    }
  }
}

}  // namespace

std::vector<SecureEndpoint> secure_endpoints(const DecodedRef &ref) {
  std::vector<SecureEndpoint> out;
  const Tree &t = ref.tree;
  if (!t.ok()) return out;
  for (gsize i = 0; i < ref.profiles.size(); i++) {
    guint32 p = ref.profiles[i];
    guint32 host = t[p].value == IOP_TAG_INTERNET_IOP ? t.child(p, Field::kHost) : kNoNode;
    for (guint32 c : ior::wire::children(t, t.child(p, Field::kComponents))) {
      guint32 data = t[c].field == Field::kComponent ? t.child(c, Field::kComponentData) : kNoNode;
      if (data == kNoNode) continue;
      if (t[c].value == IOP_TAG_SSL_SEC_TRANS && host != kNoNode) {
        guint32 port = t.ssl_port(data);
        bool wide = t.child(data, Field::kSslSupportsWide) != kNoNode;
        if (port == kNoNode) continue;
        out.push_back({SecureEndpoint::Source::kSslComponent, t.text(host), guint16(t[port].value),
                       value_of(t, data, wide ? Field::kSslSupportsWide : Field::kSslSupports),
                       value_of(t, data, wide ? Field::kSslRequiresWide : Field::kSslRequires), i, port});
      } else if (t[c].value == ior::wire::kTagCsiSecMechList) {
        csi_tls(t, data, i, &out);
      }
    }
  }
  return out;
}
