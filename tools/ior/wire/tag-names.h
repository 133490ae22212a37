/* Names of profile tags, component tags and OSF code sets, for display. */
#ifndef IOR_TAG_NAMES_H
#define IOR_TAG_NAMES_H

#include <glib.h>

// The standard names of the standard tags, the module's own tags by their
// constant names, "unknown" otherwise.
const char *profile_tag_name(guint32 tag);
const char *component_tag_name(guint32 tag);

// The code set's name in the OSF code set registry, or NULL for one that is
// not among those in common use.
const char *code_set_name(guint32 id);

#endif
