/* The names of profile tags, component tags and OSF code sets: one table
 * each, for every output. */
#ifndef IOR_WIRE_NAMES_H
#define IOR_WIRE_NAMES_H

#include <string>

#include <glib.h>

#include "wire/fields.h"

// The standard names of the standard tags, the module's own tags by their
// constant names, "unknown" otherwise.
const char *profile_tag_name(guint32 tag);
const char *component_tag_name(guint32 tag);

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

// The name a field's table gives a value, or NULL when the field has no
// table or the table does not hold the value.
const char *value_name(ior::wire::Names table, guint32 value);

#endif
