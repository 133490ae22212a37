/*
 * Flattens the tree of a decoded reference into a list of TLS listeners. secure_endpoints takes
 * the profiles in order and, within each, its components: an SSL component gives a port to pair
 * with the profile's host, while a mechanism list goes through csi_tls_addresses, which asks
 * csi_tls_trans for each mechanism's TLS transport. Absent parts travel between them as kNoNode.
 */
#include "ref/secure-endpoints.h"

#include "iop/iop-profiles.h"
#include "wire/tags.h"

using ior::wire::Field;
using ior::wire::kNoNode;
using ior::wire::Tree;

namespace {

// A missing node reads as 0, so an SSL component without readable options still gives an endpoint,
// with no bits set.
guint32 value_at(const Tree &t, guint32 n) { return n == kNoNode ? 0 : guint32(t[n].value); }

guint32 value_of(const Tree &t, guint32 parent, Field f) { return value_at(t, t.child(parent, f)); }

}  // namespace

guint32 csi_tls_trans(const Tree &t, guint32 mechanism) {
  guint32 transport = t.child(mechanism, Field::kCsiTransportMech);
  return value_of(t, transport, Field::kCsiTransportTag) == ior::wire::kTagTlsSecTrans
             ? t.child(transport, Field::kCsiTransportEncaps)
             : kNoNode;
}

std::vector<CsiTlsAddress> csi_tls_addresses(const Tree &t, guint32 data) {
  std::vector<CsiTlsAddress> out;
  for (guint32 m : ior::wire::children(t, t.child(data, Field::kCsiMechanisms))) {
    // Passes over any child of the list that is not itself a mechanism.
    if (t[m].field != Field::kCsiMechanism) continue;
    guint32 tls = csi_tls_trans(t, m);
    if (tls == kNoNode) continue;
    for (guint32 a : ior::wire::children(t, t.child(tls, Field::kCsiAddresses)))
      if (t[a].field == Field::kCsiAddress)
        out.push_back({tls, t.child(a, Field::kCsiAddressHost), t.child(a, Field::kCsiAddressPort)});
  }
  return out;
}

std::vector<SecureEndpoint> secure_endpoints(const DecodedRef &ref) {
  std::vector<SecureEndpoint> out;
  const Tree &t = ref.tree;
  if (!t.ok()) return out;
  for (gsize i = 0; i < ref.profiles.size(); i++) {
    guint32 p = ref.profiles[i];
    // Stays kNoNode outside an IIOP profile, so an SSL component there gives nothing; CSI
    // addresses bring their own host and are still listed.
    guint32 host = t[p].value == IOP_TAG_INTERNET_IOP ? t.child(p, Field::kHost) : kNoNode;
    for (guint32 c : ior::wire::children(t, t.child(p, Field::kComponents))) {
      guint32 data = t[c].field == Field::kComponent ? t.child(c, Field::kComponentData) : kNoNode;
      if (data == kNoNode) continue;
      if (t[c].value == IOP_TAG_SSL_SEC_TRANS && host != kNoNode) {
        guint32 port = t.ssl_port(data);
        if (port == kNoNode) continue;
        // i is the place in ref.profiles, not the node number p.
        out.push_back({SecureEndpoint::Source::kSslComponent, t.text(host), guint16(t[port].value),
                       value_at(t, t.ssl_supports(data)), value_at(t, t.ssl_requires(data)), i, port});
      } else if (t[c].value == ior::wire::kTagCsiSecMechList) {
        for (const CsiTlsAddress &a : csi_tls_addresses(t, data))
          out.push_back({SecureEndpoint::Source::kCsiTls, t.text(a.host), guint16(t[a.port].value),
                         value_of(t, a.tls, Field::kCsiTargetSupports), value_of(t, a.tls, Field::kCsiTargetRequires),
                         i, a.port});
      }
    }
  }
  return out;
}
