/* A decoded reference as a view tree: what `ior decode` shows, in text and
 * in JSON alike. The fields come from the walk's tree; the description
 * and the connection info from the module's records. */
#ifndef IOR_VIEW_REF_VIEW_H
#define IOR_VIEW_REF_VIEW_H

#include "ref/decoded.h"
#include "view/view-node.h"

ViewNode ref_view(const DecodedRef &ref);

// "1.0", "1.1", "1.2".
const char *version_text(GIOP_VersionIndex v);

#endif
