#include "ref/decoded.h"

#include <cstring>

#include "common/errors.h"
#include "common/text-escape.h"
#include "input/text-octets.h"
#include "platform/objref.h"

using ior::wire::Field;
using ior::wire::Node;

namespace {

// The library's warnings that a reader of the tool's output would
// misread, said in the tool's terms; any other is passed on as it is.
const struct {
  const char *starts;
  const char *note;
} kNotes[] = {
    // Logged once per process: each reference gets its own note instead
    // (see lists_conversion_code_sets), so the warning itself says nothing more.
    {"Ignoring incoming code_sets component", nullptr},
    {"Object Keys in different profiles don't match",
     "the profiles carry different object keys: the ORB uses the first one"},
};

void add_note(std::vector<std::string> *notes, const std::string &message_text) {
  const char *message = message_text.c_str();
  for (const auto &n : kNotes)
    if (g_str_has_prefix(message, n.starts)) {
      if (n.note) notes->push_back(n.note);
      return;
    }
  // Only the first line: some warnings run on over several.
  const char *nl = strchr(message, '\n');
  std::string line = nl ? std::string(message, nl) : std::string(message);
  notes->push_back(text_escape(line.c_str()));
}

// The reader warns of conversion code sets once per process; a user who
// decodes a file of references wants to know it of each one that has them.
bool lists_conversion_code_sets(const ior::wire::Tree &t) {
  for (const Node &n : t.nodes)
    if (n.field == Field::kConversionCodeSets && n.value != 0) return true;
  return false;
}

void clear(DecodedRef *ref) {
  if (ref->obj) Brenk_Object_release(ref->obj);
  ref->obj = nullptr;
  if (ref->octets) g_bytes_unref(ref->octets);
  ref->octets = nullptr;
  ref->tree.nodes.clear();
  ref->tree.diagnostics.clear();
  ref->tree.stop = {};
  ref->profiles.clear();
  ref->notes.clear();
  ref->type_id.clear();
}

}  // namespace

DecodedRef::~DecodedRef() { clear(this); }

NoteCapture::~NoteCapture() {
  for (const std::string &m : messages_) add_note(notes_, m);
}

gboolean ior_decode_octets(GBytes *octets, DecodedRef *out, GError **error, ior::wire::Detail detail) {
  clear(out);
  gsize len;
  auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
  if (len == 0) {
    g_set_error(error, IOR_REF_ERROR, IOR_REF_ERROR_EMPTY, "no octets to decode");
    return FALSE;
  }
  out->octets = g_bytes_ref(octets);
  ior::wire::walk_into(&out->tree, data, len, detail);
  if (!out->tree.ok()) {
    // The partial tree stays, for the outputs that show where it stops.
    g_set_error(error, IOR_REF_ERROR, IOR_REF_ERROR_MALFORMED, "%s", out->tree.stop_message().c_str());
    return FALSE;
  }
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(data, len);
  char *id = nullptr;
  GSList *profiles = nullptr;
  gboolean failed;
  {
    NoteCapture capture(&out->notes);
    failed = Brenk_demarshal_IOR(nullptr, buf, &id, &profiles);
  }
  if (failed) {
    // The walk takes the readers' steps, so this is the tool's own fault.
    g_set_error(error, IOR_REF_ERROR, IOR_REF_ERROR_MALFORMED,
                "the module's reader refuses the reference at octet %" G_GSIZE_FORMAT ", which the walk reads",
                gsize(MIN(buf->read_pos, buf->read_end) - buf->storage));
    giop_recv_buffer_unuse(buf);
    clear(out);
    return FALSE;
  }
  out->type_id = id ? id : "";
  giop_recv_buffer_unuse(buf);
  out->little_endian = data[0] & 1;
  out->nil = profiles == nullptr && out->type_id.empty();
  guint32 list = out->tree.child(0, Field::kProfiles);
  for (guint32 p : ior::wire::children(out->tree, list))
    if (out->tree[p].field == Field::kProfile) out->profiles.push_back(p);

  out->obj = Brenk_Object_new(nullptr, nullptr);
  out->obj->profile_list = profiles;
  if (lists_conversion_code_sets(out->tree))
    out->notes.insert(out->notes.begin(),
                      "a code sets component lists conversion code sets, which the ORB does not keep (they are shown as "
                      "received)");
  NoteCapture capture(&out->notes);
  out->obj->object_key = IOP_profiles_sync_objkey(profiles);
  return TRUE;
}

gboolean ior_decode_text(const char *text, DecodedRef *out, GError **error, ior::wire::Detail detail) {
  clear(out);
  GBytes *octets = ior_text_octets(text, error);
  if (!octets) return FALSE;
  gboolean ok = ior_decode_octets(octets, out, error, detail);
  g_bytes_unref(octets);
  return ok;
}

GBytes *ior_ref_written(const DecodedRef *ref) {
  SendBuffer *buf = giop_send_buffer_new();
  giop_send_buffer_append(buf, &buf->header.flags, 1);
  Brenk_IOR_marshal(buf, ref->obj, ref->type_id.c_str());
  GBytes *b = giop_send_buffer_to_bytes(buf);
  giop_send_buffer_free(buf);
  return b;
}

char *ior_ref_rewrite(const DecodedRef *ref) { return Brenk_object_to_string(ref->obj, ref->type_id.c_str()); }
