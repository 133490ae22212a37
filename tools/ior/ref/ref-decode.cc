#include "ref/ref-decode.h"

#include <cstring>

#include "input/text-octets.h"
#include "wire/explain-walk.h"
#include "iop/wire/cdr.h"
#include "platform/objref.h"
#include "wire/names.h"
#include "common/text-escape.h"

G_DEFINE_QUARK(ior-decode-error-quark, ior_decode_error)

namespace {

// The library's warnings that a reader of the tool's output would
// misread, said in the tool's terms; any other is passed on as it is.
const struct {
  const char *starts;
  const char *note;
} kNotes[] = {
    // Logged once per process: each reference gets its own note instead
    // (conversion_note), so the warning itself says nothing more.
    {"Ignoring incoming code_sets component", nullptr},
    {"Object Keys in different profiles don't match",
     "the profiles carry different object keys: the ORB uses the first one"},
};

void on_log(const gchar *, GLogLevelFlags, const gchar *message, gpointer data) {
  auto *notes = static_cast<std::vector<std::string> *>(data);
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
bool lists_conversion_code_sets(const std::vector<RawProfile> &raw) {
  for (const RawProfile &p : raw)
    for (const RawComponent &c : p.components) {
      if (c.tag != IOP_TAG_CODE_SETS) continue;
      RecvBuffer *view = giop_recv_buffer_new_encapsulation(c.data.data(), c.data.size());
      if (!view) continue;
      guint32 native, count;
      bool has = false;
      // char data first, then wide-char data; a list behind a non-empty
      // count is not needed to know.
      for (int i = 0; i < 2 && !has; i++) {
        if (!iop::cdr::get_ulong(view, &native) || !iop::cdr::get_ulong(view, &count)) break;
        has = count != 0;
      }
      giop_recv_buffer_unuse(view);
      if (has) return true;
    }
  return false;
}

IOP_ObjectKey *profile_key(IOP_Profile_rec *p) {
  if (p->tag == IOP_TAG_INTERNET_IOP) return reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p)->object_key;
  if (p->tag == IOP_TAG_BRENK_SPECIFIC) return reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(p)->object_key;
  return nullptr;
}

void clear(DecodedRef *ref) {
  for (IOP_ObjectKey *k : ref->profile_keys) Brenk_free(k);
  ref->profile_keys.clear();
  if (ref->obj) Brenk_Object_release(ref->obj);
  ref->obj = nullptr;
  if (ref->octets) g_bytes_unref(ref->octets);
  ref->octets = nullptr;
  ref->raw.clear();
  ref->notes.clear();
  ref->type_id.clear();
}

// Why the reader stopped, in the user's terms: where, and in which profile.
void set_malformed(GError **error, gsize offset, gsize len, const std::vector<RawProfile> &raw) {
  std::string where;
  for (gsize i = 0; i < raw.size(); i++) {
    const RawProfile &p = raw[i];
    // At a profile's first octet the step that failed was the one before it.
    if (offset <= p.start || offset > p.end) continue;
    char buf[160];
    g_snprintf(buf, sizeof buf, " (in profile %" G_GSIZE_FORMAT ", tag %u %s, octets %" G_GSIZE_FORMAT " to %" G_GSIZE_FORMAT ")",
               i, p.tag, profile_tag_name(p.tag), p.start, p.end);
    where = buf;
    if (p.has_version && (p.major != 1 || p.minor > 2)) {
      g_set_error(error, IOR_DECODE_ERROR, IOR_DECODE_ERROR_MALFORMED,
                  "unsupported IIOP version %u.%u%s: the reader gave up at octet %" G_GSIZE_FORMAT " of %" G_GSIZE_FORMAT,
                  p.major, p.minor, where.c_str(), offset, len);
      return;
    }
  }
  if (where.empty() && (raw.empty() || offset <= raw[0].start)) where = " (in the head: type id and profile count)";
  g_set_error(error, IOR_DECODE_ERROR, IOR_DECODE_ERROR_MALFORMED,
              "malformed reference: the reader gave up at octet %" G_GSIZE_FORMAT " of %" G_GSIZE_FORMAT "%s", offset, len,
              where.c_str());
}

}  // namespace

DecodedRef::~DecodedRef() { clear(this); }

NoteCapture::NoteCapture(std::vector<std::string> *notes)
    : handler_(g_log_set_handler(nullptr,
                                 GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                                 on_log, notes)) {}

NoteCapture::~NoteCapture() { g_log_remove_handler(nullptr, handler_); }

gboolean ior_decode_octets(GBytes *octets, DecodedRef *out, GError **error) {
  clear(out);
  gsize len;
  auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
  if (len == 0) {
    g_set_error(error, IOR_DECODE_ERROR, IOR_DECODE_ERROR_EMPTY, "no octets to decode");
    return FALSE;
  }
  out->raw = walk_profiles(data, len);
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(data, len);
  char *id = nullptr;
  GSList *profiles = nullptr;
  gboolean failed;
  {
    NoteCapture capture(&out->notes);
    failed = Brenk_demarshal_IOR(nullptr, buf, &id, &profiles);
  }
  if (failed) {
    // The reader's position may have been rounded up past the end.
    guint8 *at = MIN(buf->read_pos, buf->read_end);
    gsize offset = gsize(at - buf->storage);
    giop_recv_buffer_unuse(buf);
    // The walk names the field and the reason; it takes the readers' steps,
    // so it stops where they stopped.
    ExplainResult walk = explain_ior(data, len);
    if (!walk.ok)
      g_set_error(error, IOR_DECODE_ERROR, IOR_DECODE_ERROR_MALFORMED,
                  "malformed reference: %s (the reader gave up at octet %" G_GSIZE_FORMAT " of %" G_GSIZE_FORMAT ")",
                  walk.message().c_str(), offset, len);
    else
      set_malformed(error, offset, len, out->raw);
    clear(out);
    return FALSE;
  }
  out->type_id = id ? id : "";
  giop_recv_buffer_unuse(buf);
  out->little_endian = data[0] & 1;
  out->nil = profiles == nullptr && out->type_id.empty();
  out->octets = g_bytes_ref(octets);

  for (GSList *l = profiles; l; l = l->next) {
    IOP_ObjectKey *k = profile_key(static_cast<IOP_Profile_rec *>(l->data));
    out->profile_keys.push_back(k ? IOP_ObjectKey_copy(k) : nullptr);
  }
  out->obj = Brenk_Object_new(nullptr, nullptr);
  out->obj->profile_list = profiles;
  if (lists_conversion_code_sets(out->raw))
    out->notes.insert(out->notes.begin(),
                      "a code sets component lists conversion code sets, which the ORB does not keep (they are shown as "
                      "received)");
  NoteCapture capture(&out->notes);
  out->obj->object_key = IOP_profiles_sync_objkey(profiles);
  return TRUE;
}

gboolean ior_decode_text(const char *text, DecodedRef *out, GError **error) {
  clear(out);
  GBytes *octets = ior_text_octets(text, error);
  if (!octets) return FALSE;
  gboolean ok = ior_decode_octets(octets, out, error);
  g_bytes_unref(octets);
  return ok;
}

char *ior_ref_rewrite(const DecodedRef *ref) { return Brenk_object_to_string(ref->obj, ref->type_id.c_str()); }
