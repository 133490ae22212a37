/* Where a reference's SSL/TLS listeners are: the port of each IIOP
 * profile's TAG_SSL_SEC_TRANS (on the profile's host), and the addresses of
 * each TLS_SEC_TRANS transport inside its TAG_CSI_SEC_MECH_LIST, with
 * what each target supports and requires (CSIIOP::AssociationOptions
 * bits). Read from the walk's tree, in wire order, for the commands that
 * reach secure endpoints and for the views. */
#ifndef IOR_REF_SECURE_ENDPOINTS_H
#define IOR_REF_SECURE_ENDPOINTS_H

#include <string>
#include <vector>

#include <glib.h>

#include "ref/decoded.h"

struct SecureEndpoint {
  enum class Source : guint8 {
    kSslComponent,  // TAG_SSL_SEC_TRANS: the profile's host, the component's port
    kCsiTls,        // TAG_CSI_SEC_MECH_LIST: one of a TLS_SEC_TRANS's addresses
  };
  Source source;
  std::string host;  // as on the wire, without its NUL
  guint16 port = 0;
  guint32 target_supports = 0, target_requires = 0;  // association options (bits)
  gsize profile = 0;  // its profile's place in the reference (DecodedRef::profiles)
  guint32 node = ior::wire::kNoNode;  // the port's node in the tree
};

// The nodes of one TLS address of a CSIv2 component: the TLS_SEC_TRANS
// it is listed in, its host_name and its port.
struct CsiTlsAddress {
  guint32 tls, host, port;
};

// A CSIv2 mechanism's TLS_SEC_TRANS: the node of its transport's decoded
// data, or kNoNode for another transport or one whose data was not read.
guint32 csi_tls_trans(const ior::wire::Tree &t, guint32 mechanism);

// The TLS addresses of a TAG_CSI_SEC_MECH_LIST's mechanisms, in wire
// order, from the node of the component's decoded data.
std::vector<CsiTlsAddress> csi_tls_addresses(const ior::wire::Tree &t, guint32 data);

// Every secure endpoint of the reference; none for one that does not
// decode. A component whose contents do not parse gives none.
std::vector<SecureEndpoint> secure_endpoints(const DecodedRef &ref);

#endif
