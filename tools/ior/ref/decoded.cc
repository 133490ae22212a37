#include "ref/decoded.h"

#include <cstring>

#include "common/errors.h"
#include "common/number-text.h"
#include "common/text-escape.h"
#include "input/text-octets.h"
#include "platform/objref.h"
#include "wire/names.h"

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
    // (see conversion_code_sets), so the warning itself says nothing more.
    {"Ignoring incoming code_sets component", nullptr},
    // Logged once per profile whose key differs from the first.
    {"Object Keys in different profiles don't match",
     "the profiles carry different object keys: an ORB on iop-profiles uses the first one and drops the others"},
};

void add_note(std::vector<RefNote> *notes, const std::string &message_text) {
  const char *message = message_text.c_str();
  std::string text;
  for (const auto &n : kNotes)
    if (g_str_has_prefix(message, n.starts)) {
      if (!n.note) return;
      text = n.note;
      break;
    }
  if (text.empty()) {
    // Only the first line: some warnings run on over several.
    const char *nl = strchr(message, '\n');
    text = text_escape(reinterpret_cast<const guint8 *>(message), nl ? gsize(nl - message) : strlen(message));
  }
  for (const RefNote &n : *notes)
    if (n.text == text) return;
  notes->push_back({ior::wire::kNoNode, std::move(text), false});
}

// The first code set list that is not empty: the module keeps a code sets
// component without its values, and a reader warns of it once per process,
// where a user who decodes a file of references wants to know it of each.
guint32 conversion_code_sets(const ior::wire::Tree &t) {
  for (guint32 i = 0; i < t.nodes.size(); i++)
    if (t[i].field == Field::kConversionCodeSets && t[i].value != 0) return i;
  return ior::wire::kNoNode;
}

// Says which profile's key is the first to differ, for the note of the
// harvest that takes the first key.
void name_differing_key(DecodedRef *ref) {
  const ior::wire::Tree &t = ref->tree;
  for (RefNote &n : ref->notes) {
    if (n.text != kNotes[1].note) continue;
    n.first_key = true;
    guint32 first = ior::wire::kNoNode;
    for (guint32 p : ref->profiles) {
      guint32 k = t.child(p, Field::kObjectKey);
      if (k == ior::wire::kNoNode) continue;
      if (first == ior::wire::kNoNode) {
        first = k;
      } else if (t[k].value_length != t[first].value_length ||
                 memcmp(t.value_octets(t[k]), t.value_octets(t[first]), t[k].value_length) != 0) {
        n.node = k;
        break;
      }
    }
  }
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
  // One copy of the octets for the walk and the module's reader.
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(data, len);
  ior::wire::walk_into(&out->tree, buf, data, len, detail);
  if (!out->tree.ok()) {
    giop_recv_buffer_unuse(buf);
    // The partial tree stays, for the outputs that show where it stops.
    g_set_error(error, IOR_REF_ERROR, IOR_REF_ERROR_MALFORMED, "%s", out->tree.stop_message().c_str());
    return FALSE;
  }
  GSList *profiles = nullptr;
  gboolean failed;
  {
    NoteCapture capture(&out->notes);
    // The type id is taken from the walk, whole: the reader's stops at its
    // first NUL.
    failed = Brenk_demarshal_IOR(nullptr, buf, nullptr, &profiles);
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
  giop_recv_buffer_unuse(buf);
  {
    const ior::wire::Node &n = out->tree[out->tree.child(0, Field::kTypeId)];
    gsize len = n.value_length;
    const guint8 *s = out->tree.value_octets(n);
    if (len && s[len - 1] == '\0') len--;
    out->type_id.assign(reinterpret_cast<const char *>(s), len);
  }
  out->little_endian = data[0] & 1;
  out->nil = out->tree.child(0, Field::kNil) != ior::wire::kNoNode;
  guint32 list = out->tree.child(0, Field::kProfiles);
  for (guint32 p : ior::wire::children(out->tree, list))
    if (out->tree[p].field == Field::kProfile) out->profiles.push_back(p);

  out->obj = Brenk_Object_new(nullptr, nullptr);
  out->obj->profile_list = profiles;
  guint32 cs = conversion_code_sets(out->tree);
  if (cs != ior::wire::kNoNode)
    out->notes.insert(out->notes.begin(),
                      {cs,
                       "conversion code sets, which iop-profiles drops: an ORB on it offers the native code sets only "
                       "(they are shown as received)",
                       true});
  {
    NoteCapture capture(&out->notes);
    out->obj->object_key = IOP_profiles_sync_objkey(profiles);
  }
  name_differing_key(out);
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

namespace {

// The code sets the module's writer puts into every code sets component.
constexpr guint32 kWrittenChar = 0x05010001;   // UTF-8
constexpr guint32 kWrittenWchar = 0x00010109;  // UTF-16

std::string code_set_text(guint32 id) {
  const char *name = code_set_name(id);
  if (name) return name;
  return std::string(ior::Hex32(id).view());
}

// "char native ISO-8859-1 becomes UTF-8", or "" when it stays.
std::string native_change(const ior::wire::Tree &t, guint32 cs, const char *which, guint32 written) {
  auto native = guint32(t[t.child(cs, Field::kNativeCodeSet)].value);
  if (native == written) return "";
  return std::string(which) + " native " + code_set_text(native) + " becomes " + code_set_text(written);
}

// "char UTF-8, UTF-16", or "" for an empty list.
std::string conversions(const ior::wire::Tree &t, guint32 cs, const char *which) {
  std::string list;
  for (guint32 c : ior::wire::children(t, t.child(cs, Field::kConversionCodeSets)))
    if (t[c].field == Field::kConversionCodeSet)
      list += (list.empty() ? "" : ", ") + code_set_text(guint32(t[c].value));
  return list.empty() ? "" : which + (" " + list);
}

std::string joined(std::initializer_list<std::string> parts, const char *between) {
  std::string out;
  for (const std::string &p : parts)
    if (!p.empty()) out += (out.empty() ? "" : between) + p;
  return out;
}

}  // namespace

std::vector<RefNote> ior_ref_rewrite_changes(const DecodedRef *ref) {
  std::vector<RefNote> notes;
  const ior::wire::Tree &t = ref->tree;
  for (guint32 i = 0; i < t.nodes.size(); i++) {
    if (t[i].field != Field::kComponent || t[i].value != IOP_TAG_CODE_SETS) continue;
    guint32 data = t.child(i, Field::kComponentData);
    if (data == ior::wire::kNoNode) continue;
    guint32 ch = t.child(data, Field::kCodeSetsChar), wch = t.child(data, Field::kCodeSetsWchar);
    std::string natives =
        joined({native_change(t, ch, "char", kWrittenChar), native_change(t, wch, "wchar", kWrittenWchar)}, ", ");
    std::string dropped = joined({conversions(t, ch, "char"), conversions(t, wch, "wchar")}, "; ");
    if (!dropped.empty()) dropped = "conversion code sets dropped: " + dropped;
    std::string change = joined({natives, dropped}, "; ");
    if (!change.empty())
      notes.push_back({i, "written back with iop-profiles' own code sets: " + change, false});
  }
  return notes;
}
