/* What `ior decode` shows of a reference, in text and in JSON alike: the
 * fields come from the walk's tree; the description and the connection
 * info from the module's records. */
#ifndef IOR_VIEW_REF_VIEW_H
#define IOR_VIEW_REF_VIEW_H

#include "ref/decoded.h"
#include "view/sink.h"
#include "view/view-node.h"

namespace ior::view {

class TextSink;
class JsonSink;
class BriefSink;
class TreeSink;

// What a view holds beside the fields the octets give: the ORB's own
// reading of each profile, from the records its reader made (their
// one-line description, which gives the port in hex and the object's key
// on every profile, and the connection info the ORB would use, which may
// say otherwise than the octets).
enum class Readings : guint8 {
  kNone,     // the fields only: what the octets say
  kInPlace,  // "dump" and "connection" among the fields, where the JSON has them
  kGrouped,  // an "orb_reading" object at the end of each profile
};

// The reference's members, into the object being written. The view is
// written for each of the tool's own sinks, so that its calls to them are
// direct (and a text line is put in place where it is written), and once
// for any other sink.
void emit_ref(const DecodedRef &ref, Sink &out, Readings readings);
void emit_ref(const DecodedRef &ref, TextSink &out, Readings readings);
void emit_ref(const DecodedRef &ref, JsonSink &out, Readings readings);
void emit_ref(const DecodedRef &ref, BriefSink &out, Readings readings);
void emit_ref(const DecodedRef &ref, TreeSink &out, Readings readings);

}  // namespace ior::view

// The reference as a tree, for the outputs that compare two views.
ViewNode ref_view(const DecodedRef &ref, ior::view::Readings readings = ior::view::Readings::kNone);

// "1.0", "1.1", "1.2".
const char *version_text(GIOP_VersionIndex v);

#endif
