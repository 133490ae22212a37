/* A decoded reference as a view tree: what `ior decode` shows, in text
 * and in JSON alike. */
#ifndef IOR_REF_VIEW_H
#define IOR_REF_VIEW_H

#include "ref/ref-decode.h"
#include "view/view-node.h"

ViewNode ref_view(const DecodedRef &ref);

// "1.0", "1.1", "1.2".
const char *version_text(GIOP_VersionIndex v);

#endif
