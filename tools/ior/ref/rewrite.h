/* `ior rewrite`: a reference with its addresses moved, worked on the walk's
 * tree (wire/walk.h). The module's records keep no code set values, and its
 * writer writes its own, so going through the records would change more
 * than the addresses: the rewrite edits the address nodes of the tree and
 * writes every other item again as it came, octet for octet, patching the
 * lengths of the strings and encapsulations and the component counts that
 * the edits change. */
#ifndef IOR_REF_REWRITE_H
#define IOR_REF_REWRITE_H

#include <string>
#include <vector>

#include <glib.h>

#include "wire/tree.h"

struct RewriteOptions {
  std::string host;   // the new host: a name, or an address without brackets;
                      // "": every host stays as it is
  int port = -1;      // -1: every port stays as it is
  int ssl_port = -1;  // -1: the SSL components' ports stay as they are
};

// What a rewrite did beyond moving addresses, said at the input's node it
// is about.
struct RewriteNote {
  guint32 node;
  std::string text;  // escaped
};

// Every IIOP profile's host (and with a port, its port unless it is 0: an
// SSL-only profile keeps port 0), every TAG_ALTERNATE_IIOP_ADDRESS (one
// that would then repeat its IIOP profile's new address is dropped, unless
// it repeated the old one already), the SSL components' port and the
// generic profiles' hosts; a generic profile named "IPv4" or "IPv6" takes
// the name of the family of a new host that is an address. *notes (when
// not NULL) gets a note for each profile's alternates dropped, naming
// them, and for each protocol name changed. Everything else stays octet
// for octet, in the byte order it came in: unknown profiles and
// components, components kept as octets, the code sets, the keys, the
// order, the padding where it still falls in the same place, octets behind
// the fields. Where nothing
// changes (every option left as it is, or every address already the one
// asked for) the octets come back as they were. The tree must be a full
// walk (Detail::kFull) of a reference that reads; NULL with error set
// (IOR_REF_ERROR) otherwise.
GBytes *ior_rewrite_tree(const ior::wire::Tree &tree, const RewriteOptions &opts, GError **error,
                         std::vector<RewriteNote> *notes = nullptr);

// The same on octets (an encapsulation, its byte-order octet first).
GBytes *ior_rewrite_octets(const guint8 *octets, gsize len, const RewriteOptions &opts, GError **error);

#endif
