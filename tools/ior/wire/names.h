/* The names of what a reference's numbers stand for: profile and component
 * tags, service contexts, policy types, ORB types, code sets, and the bits
 * of CSIv2's association options and identity token types. One table each,
 * for every output; those of the OMG's registries are made from data/ at
 * build time. */
#ifndef IOR_WIRE_NAMES_H
#define IOR_WIRE_NAMES_H

#include <string>

#include <glib.h>

#include "wire/fields.h"

// The OMG's names of the tags it assigns, omniORB's and this module's own
// tags by their constant names, "unknown" otherwise.
const char *profile_tag_name(guint32 tag);
const char *component_tag_name(guint32 tag);

// The OMG's name of a service context id, or NULL for one it assigns none.
const char *service_context_name(guint32 id);

// The code set's name in the OSF code set registry, or NULL for one that is
// not among those in common use.
const char *code_set_name(guint32 id);

// The vendor and product (NULL when the range is not one product's) that
// the OMG's vendor tag registry names for an ORB type; FALSE for a value in
// no registered range.
bool orb_type_name(guint32 id, const char **vendor, const char **product);

// The product (or vendor) whose registered ORB types lie in the block of a
// minor code's VMCID (its high 20 bits); "" for a block of none.
std::string vmcid_vendor_name(guint32 vmcid);

// The name a field's table gives a value (an ORB type by its product, or
// its vendor where the range is no one product's), or NULL when the field
// has no table, its table names bits (below), or does not hold the value.
const char *value_name(ior::wire::Names table, guint32 value);

// Whether a table names the bits of a value rather than the value.
bool names_bits(ior::wire::Names table);

// The names of the bits set in a value, lowest first; a bit the table does
// not name as its value in hex ("0x1000"). A value of 0 is the name the
// table gives 0, or no name.
struct BitNames {
  const char *names[32];
  gsize count = 0;
};
BitNames bit_names(ior::wire::Names table, guint32 value);

// Names one after the other, a comma between them, behind what s holds.
inline void names_joined(std::string &s, const char *const *names, gsize count) {
  for (gsize i = 0; i < count; i++) s.append(i ? ", " : "").append(names[i]);
}

#endif
