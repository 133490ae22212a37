/* The JSON record of an input that was refused, for the commands whose
 * --json output has an object per input (decode, check): besides the
 * message on stderr, so that a script reading the output alone sees every
 * input, the refused ones too. */
#ifndef IOR_VIEW_JSON_ERROR_H
#define IOR_VIEW_JSON_ERROR_H

#include <string_view>

#include <glib.h>

#include "common/out-buffer.h"
#include "wire/tree.h"

namespace ior::view {

// One line: {"input": WHERE, "error": {"path": ..., "reason": ...,
// "octet": ...}}, WHERE as the message on stderr names the place
// (FILE:LINE, or FILE:LINE:COLUMN for a fault in the text). For a
// reference whose octets do not read (walk stopped), the field path, the
// reason and the octet where the walk stops; otherwise path and octet are
// null and the reason is the error's message. The last member is
// "schema", as in the objects beside it.
void json_error_record(OutBuffer *out, std::string_view where, const GError *error,
                       const ior::wire::Tree *walk = nullptr);

}  // namespace ior::view

#endif
