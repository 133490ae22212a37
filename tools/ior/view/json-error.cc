/*
 * Writes one refused input as a JSON object on a line of its own, with the same members whichever
 * branch fills them.
 */
#include "view/json-error.h"

#include "view/json-sink.h"

namespace ior::view {

void json_error_record(OutBuffer *out, std::string_view where, const GError *error, const ior::wire::Tree *walk) {
  JsonSink json(out);
  json.begin();
  json.wire("input", where);
  json.begin_object("error");
  // error is read only in the else branch, so it may be null only with a stopped walk.
  if (walk && !walk->ok()) {
    json.text("path", walk->path(walk->stop.node));
    json.wire("reason", walk->stop.detail);
    json.number("octet", gint64(walk->stop.offset));
  } else {
    json.null("path");
    json.wire("reason", error->message);
    json.null("octet");
  }
  json.end_object();
  json.number("schema", kJsonSchema);
  json.end();
  out->push_back('\n');
}

}  // namespace ior::view
