/*
 * Walks the octets of a reference with a CDR cursor, records one item per field, and renders the
 * items as a hex listing. explain_ior opens the buffer and hands it to a Walker, whose ior method
 * descends through profiles, encapsulations and components. Methods that read return false on
 * failure, so && chains and early returns unwind the walk at once. They share the result, the
 * nesting depth and the minor version of the current profile. Views opened by encapsulation must
 * be given back through close, on failure as well, which also restores the depth.
 */
#include "wire/explain-walk.h"

#include "iop/iop-profiles.h"
#include "iop/wire/cdr.h"
#include "wire/names.h"
#include "common/text-escape.h"
#include "view/view-node.h"

namespace cdr = iop::cdr;

// Meaningful once ok is false; before that the path and reason are empty. A typical result is
// "profiles[0].host: the string does not end in NUL at offset 57".
std::string ExplainResult::message() const {
  return error_path + ": " + error_reason + " at offset " + std::to_string(error_offset);
}

namespace {

constexpr guint32 kTagOrbType = 0;
constexpr guint32 kTagAlternateIiopAddress = 3;
// The SSL layout other ORBs write: three ushorts behind the byte-order octet.
constexpr gsize kStandardSslEncapsulation = 8;

std::string n2s(guint64 v) { return std::to_string(v); }

std::string code_set_text(guint32 id) {
  const char *name = code_set_name(id);
  return hex32(id) + " " + (name ? name : "(not in the table)");
}

// One Walker serves one reference. The result belongs to the caller and must outlive the walk.
class Walker {
 public:
  Walker(const guint8 *base, ExplainResult *r) : base_(base), r_(r) {}

  void ior(RecvBuffer *b);

 private:
  // Valid just for pointers into the buffer that base_ points into, so views of encapsulations
  // must share its octets.
  gsize off(const guint8 *p) const { return gsize(p - base_); }
  const char *where(const RecvBuffer *b) const { return b == top_ ? "the reference" : "the encapsulation"; }

  // The first failure is the readers' failure. Inside a component that the
  // readers keep as raw octets (soft_), a failure only ends the display of
  // its contents.
  bool fail(const std::string &path, const std::string &reason, const guint8 *at) {
    // A soft failure leaves the result untouched; raw_component sees the flag and falls back to
    // plain octets. The return value is false in either mode, so callers can write "return
    // fail(...)".
    if (soft_) {
      soft_failed_ = true;
      return false;
    }
    if (r_->ok) {
      r_->ok = false;
      r_->error_path = path;
      r_->error_reason = reason;
      r_->error_offset = off(at);
    }
    return false;
  }

  // The item takes the depth current at the time of the call, so the order of calls around
  // encapsulation and close decides its indentation.
  void item(const guint8 *at, gsize len, const std::string &path, const std::string &meaning,
            ExplainItem::Kind kind = ExplainItem::kValue) {
    r_->items.push_back({off(at), len, depth_, kind, path, meaning});
  }

  // Alignment as the readers do it; the skipped octets are shown as padding
  // where they lie inside the data.
  void align(RecvBuffer *b, gsize n, const std::string &path) {
    guint8 *from = b->read_pos;
    cdr::align(b, n);
    // Clamped to read_end in case alignment carries the cursor past the data, so a padding item
    // covers no octets beyond it.
    guint8 *to = MIN(b->read_pos, b->read_end);
    if (to > from) item(from, gsize(to - from), path, "padding", ExplainItem::kPadding);
  }

  bool short_of(RecvBuffer *b, const std::string &path, gsize n) {
    return fail(path, "needs " + n2s(n) + " octets, " + n2s(cdr::left(b)) + " left in " + where(b),
                MIN(b->read_pos, b->read_end));
  }

  bool ulong(RecvBuffer *b, const std::string &path, guint32 *v, const std::string &prefix) {
    align(b, 4, path);
    // Taken after the alignment, so that the item starts at the value and its padding stays a
    // separate item.
    const guint8 *at = b->read_pos;
    if (!cdr::get_ulong(b, v)) return short_of(b, path, 4);
    item(at, 4, path, prefix + n2s(*v));
    return true;
  }

  bool ushort(RecvBuffer *b, const std::string &path, guint16 *v, const std::string &prefix) {
    align(b, 2, path);
    const guint8 *at = b->read_pos;
    if (!cdr::get_ushort(b, v)) return short_of(b, path, 2);
    item(at, 2, path, prefix + n2s(*v));
    return true;
  }

  // Checks a length before its octets are touched, without moving the cursor. The error points at
  // the length field, since that is the value that does not fit.
  bool run(RecvBuffer *b, const std::string &path, guint32 len, const guint8 *length_at) {
    if (cdr::run_fits(b, len)) return true;
    return fail(path, "length " + n2s(len) + " reaches past the end of " + where(b) + " (" + n2s(cdr::left(b)) +
                          " octets left)",
                length_at);
  }

  // A received string: at least its NUL, and ending in it (cdr::get_string).
  bool string(RecvBuffer *b, const std::string &path) {
    guint32 len;
    if (!ulong(b, path + ".length", &len, "length ")) return false;
    // ulong leaves the cursor right behind the length, so the length began four octets back.
    const guint8 *length_at = b->read_pos - 4;
    // Must come before the NUL check, where len - 1 would wrap around for a length of 0.
    if (len == 0) return fail(path, "length 0: a string holds at least its NUL", length_at);
    if (!run(b, path, len, length_at)) return false;
    if (b->read_pos[len - 1] != '\0') return fail(path, "the string does not end in NUL", b->read_pos + len - 1);
    item(b->read_pos, len, path, text_quoted(b->read_pos, len - 1));
    b->read_pos += len;
    return true;
  }

  // An octet sequence (cdr::get_raw_octets, IOP_ObjectKey_demarshal).
  bool octets(RecvBuffer *b, const std::string &path, const std::string &what) {
    guint32 len;
    if (!ulong(b, path + ".length", &len, "length ")) return false;
    if (!run(b, path, len, b->read_pos - 4)) return false;
    // An empty sequence adds no item of its own; its length item already tells the story.
    if (len) item(b->read_pos, len, path, what);
    b->read_pos += len;
    return true;
  }

  // Reads ahead on a copy of the cursor, because octets needs the finished text before it reads
  // the length itself. If the length does not fit, the text stays empty and octets reports the
  // failure.
  bool key(RecvBuffer *b, const std::string &path) {
    guint32 len;
    RecvBuffer probe = *b;
    std::string text;
    if (cdr::get_ulong(&probe, &len) && cdr::run_fits(&probe, len))
      text = "object key \"" + text_escape(probe.read_pos, len) + "\"";
    return octets(b, path, text);
  }

  // Opens an encapsulation the way the profile and component readers do.
  RecvBuffer *encapsulation(RecvBuffer *b, const std::string &path) {
    align(b, 4, path + ".length");
    const guint8 *at = b->read_pos;
    // Length and remaining octets are noted before the view is opened, because a null view does
    // not say what went wrong. With 10 octets left and a length of 20, the message says 6 octets
    // left, as the length field took 4.
    gsize left = cdr::left(b);
    guint32 len = 0;
    if (cdr::fits(b, 4)) {
      RecvBuffer probe = *b;
      cdr::get_ulong(&probe, &len);
    }
    RecvBuffer *view = giop_recv_buffer_use_encaps_buf(b);
    if (!view) {
      if (left < 4)
        short_of(b, path + ".length", 4);
      else if (len == 0)
        fail(path, "empty encapsulation: no byte-order octet", at);
      else
        fail(path, "length " + n2s(len) + " reaches past the end of " + where(b) + " (" + n2s(left - 4) +
                       " octets left)",
             at);
      return nullptr;
    }
    item(at, 4, path + ".length", "encapsulation of " + n2s(len) + " octets");
    // Raised after the length item and before the byte-order item, so the length is shown outside
    // the encapsulation and its contents one level in. Each non-null view must go to close, which
    // lowers the depth again.
    depth_++;
    byte_order(view->read_pos - 1, path + ".byte_order");
    return view;
  }

  // Bit 0 alone decides the order; other set bits are mentioned but are no failure. An octet of
  // 0x03 reads as little-endian with the note added.
  void byte_order(const guint8 *bo, const std::string &path) {
    std::string order = (*bo & 1) ? "little-endian" : "big-endian";
    if (*bo & ~1u) {
      char bits[48];
      g_snprintf(bits, sizeof bits, " (octet 0x%02x: bits other than bit 0 set)", *bo);
      order += bits;
    }
    item(bo, 1, path, "byte order: " + order, ExplainItem::kByteOrder);
  }

  // Octets a reader leaves unread at the end of a view are skipped with it.
  void close(RecvBuffer *view, const std::string &path, const char *why = "not read: skipped with the encapsulation") {
    // After a failure the cursor merely marks where the walk stopped, so the rest is not listed as
    // unread. The item is added before the depth drops, which keeps it at the level of the
    // contents.
    if (r_->ok && !soft_failed_ && view->read_pos < view->read_end)
      item(view->read_pos, gsize(view->read_end - view->read_pos), path, why, ExplainItem::kUnread);
    depth_--;
    giop_recv_buffer_unuse(view);
  }

  // Takes major 1 with minor 0 to 2. The minor version is kept in minor_, where profile_body looks
  // to decide whether an IIOP profile has components.
  bool version(RecvBuffer *v, const std::string &path) {
    if (!cdr::fits(v, 2)) return short_of(v, path, 2);
    guint8 major = v->read_pos[0], minor = v->read_pos[1];
    std::string text = n2s(major) + "." + n2s(minor);
    if (major != 1 || minor > 2) return fail(path, "unsupported IIOP version " + text + " (the readers take 1.0 to 1.2)", v->read_pos);
    item(v->read_pos, 2, path, "version " + text);
    v->read_pos += 2;
    minor_ = minor;
    return true;
  }

  bool components(RecvBuffer *b, const std::string &path);
  bool component(RecvBuffer *b, const std::string &path);
  bool ssl(RecvBuffer *v, const std::string &path);
  bool code_set(RecvBuffer *v, const std::string &path);
  bool raw_component(RecvBuffer *b, guint32 tag, const std::string &path);
  bool profile(RecvBuffer *b, const std::string &path);
  bool profile_body(RecvBuffer *v, guint32 tag, const std::string &path);

  const guint8 *base_;
  ExplainResult *r_;
  RecvBuffer *top_ = nullptr;
  int depth_ = 0;
  guint8 minor_ = 0;
  bool soft_ = false, soft_failed_ = false;
};

// Reads one half of a code sets component: the native set, the count and the conversion list.
// Called once for char and once for wchar on the same view, so the cursor must end exactly behind
// the list.
bool Walker::code_set(RecvBuffer *v, const std::string &path) {
  align(v, 4, path);
  if (!cdr::fits(v, 8)) return short_of(v, path + ".native_code_set", 8);
  const guint8 *at = v->read_pos;
  guint32 native = cdr::take_ulong_unaligned(v);
  item(at, 4, path + ".native_code_set", "native code set " + code_set_text(native));
  guint32 count = cdr::take_ulong_unaligned(v);
  item(at + 4, 4, path + ".conversion_code_sets.length", "conversion code sets: " + n2s(count));
  if (count == 0) return true;
  // Widened to 64 bits before multiplying: a count of 0x40000001 times 4 would wrap to 4 in 32
  // bits and seem to fit.
  if (!cdr::run_fits(v, guint64(count) * 4))
    return fail(path + ".conversion_code_sets",
                n2s(count) + " code sets reach past the end of " + where(v) + " (" + n2s(cdr::left(v)) +
                    " octets left)",
                at + 4);
  // The readers skip the list; each is shown all the same.
  for (guint32 i = 0; i < count; i++) {
    const guint8 *c = v->read_pos;
    guint32 id = cdr::take_ulong_unaligned(v);
    item(c, 4, path + ".conversion_code_sets[" + n2s(i) + "]", "code set " + code_set_text(id) + " (not kept)");
  }
  return true;
}

// Both layouts the reader accepts: the standard 8-octet one (three
// ushorts) and the module's own (two ulongs and a ushort, no padding).
bool Walker::ssl(RecvBuffer *v, const std::string &path) {
  // The view starts behind the byte-order octet, hence the + 1. The standard layout is 1 octet of
  // order, 1 of padding and 3 ushorts, 8 in all; the module's is 1 + 3 + 4 + 4 + 2 = 14.
  if (gsize(v->read_end - v->read_pos) + 1 == kStandardSslEncapsulation) {
    guint16 s, r, p;
    return ushort(v, path + ".target_supports", &s, "target_supports ") &&
           ushort(v, path + ".target_requires", &r, "target_requires ") && ushort(v, path + ".port", &p, "port ");
  }
  align(v, 4, path);
  if (!cdr::fits(v, 10)) return short_of(v, path + ".target_supports", 10);
  const guint8 *at = v->read_pos;
  guint32 s = cdr::take_ulong_unaligned(v), r = cdr::take_ulong_unaligned(v);
  guint16 p = cdr::take_ushort_unaligned(v);
  item(at, 4, path + ".target_supports", "target_supports " + n2s(s) + " (a ulong: this ORB's 14-octet layout)");
  item(at + 4, 4, path + ".target_requires", "target_requires " + n2s(r));
  item(at + 8, 2, path + ".port", "port " + n2s(p) + " (no padding before it)");
  return true;
}

// A component the readers keep as raw octets: checked as they check it,
// then, for the standard ones whose layout is known, shown field by field.
// What does not parse is shown as raw octets; the reference stays valid.
bool Walker::raw_component(RecvBuffer *b, guint32 tag, const std::string &path) {
  if (tag == kTagOrbType || tag == kTagAlternateIiopAddress) {
    // The attempt runs on a copy, so b still stands before the length if the fields do not parse.
    // The item count and depth are saved for the same retreat.
    RecvBuffer probe = *b;
    gsize mark = r_->items.size();
    int depth = depth_;
    soft_ = true;
    soft_failed_ = false;
    RecvBuffer *v = encapsulation(&probe, path);
    bool ok = v != nullptr;
    if (ok) {
      guint32 id;
      guint16 port;
      if (tag == kTagOrbType) {
        ok = ulong(v, path + ".orb_type", &id, "");
        // ulong adds its value item last, behind any padding, so back() is the value; its decimal
        // text is replaced by hex.
        if (ok) r_->items.back().meaning = "ORB type " + hex32(id);
      } else {
        ok = string(v, path + ".host") && ushort(v, path + ".port", &port, "port ");
      }
      close(v, path, "not part of the component's fields");
    }
    ok = ok && !soft_failed_;
    // Cleared before the fallback below, where a length that does not fit is a real failure and
    // must be recorded.
    soft_ = soft_failed_ = false;
    depth_ = depth;
    if (ok) {
      // The readers take the component whole; the fields are shown within it.
      b->read_pos = probe.read_pos;
      return true;
    }
    // Drops the items of the abandoned attempt, or the same octets would be listed twice.
    r_->items.resize(mark);
  }
  return octets(b, path, "raw octets, kept as received");
}

// The tag decides how the data is read: an object key is a plain octet sequence, three tags are
// opened as encapsulations, and the others go to raw_component.
bool Walker::component(RecvBuffer *b, const std::string &path) {
  guint32 tag;
  align(b, 4, path + ".tag");
  const guint8 *at = b->read_pos;
  if (!cdr::get_ulong(b, &tag)) return short_of(b, path + ".tag", 4);
  item(at, 4, path + ".tag", "component tag " + n2s(tag) + " " + component_tag_name(tag));
  std::string data = path + ".component_data";
  switch (tag) {
    case IOP_TAG_COMPLETE_OBJECT_KEY:
      return key(b, data);
    case IOP_TAG_CODE_SETS:
    case IOP_TAG_SSL_SEC_TRANS:
    case IOP_TAG_GENERIC_SSL_SEC_TRANS: {
      RecvBuffer *v = encapsulation(b, data);
      if (!v) return false;
      bool ok;
      if (tag == IOP_TAG_CODE_SETS)
        ok = code_set(v, data + ".char") && code_set(v, data + ".wchar");
      else if (tag == IOP_TAG_GENERIC_SSL_SEC_TRANS)
        ok = string(v, data + ".service");
      else
        ok = ssl(v, data);
      close(v, data);
      return ok;
    }
    default:
      return raw_component(b, tag, data);
  }
}

// The count is not checked in advance. A huge one still ends soon, since each component needs at
// least its four tag octets and the first that lacks them stops the loop.
bool Walker::components(RecvBuffer *b, const std::string &path) {
  guint32 count;
  if (!ulong(b, path + ".length", &count, "components: ")) return false;
  for (guint32 i = 0; i < count; i++)
    if (!component(b, path + "[" + n2s(i) + "]")) return false;
  return true;
}

// Fields are read in wire order, and the first failure skips the rest of the chain. For IIOP,
// version comes first and sets minor_, so a 1.0 profile ends at its object key.
bool Walker::profile_body(RecvBuffer *v, guint32 tag, const std::string &path) {
  guint16 port;
  switch (tag) {
    case IOP_TAG_INTERNET_IOP:
      return version(v, path + ".iiop_version") && string(v, path + ".host") &&
             ushort(v, path + ".port", &port, "port ") && key(v, path + ".object_key") &&
             (minor_ == 0 || components(v, path + ".components"));
    case IOP_TAG_GENERIC_IOP:
      return version(v, path + ".iiop_version") && string(v, path + ".protocol_name") && string(v, path + ".host") &&
             string(v, path + ".service") && components(v, path + ".components");
    case IOP_TAG_MULTIPLE_COMPONENTS:
      return components(v, path + ".components");
    default:  // IOP_TAG_BRENK_SPECIFIC
      if (!cdr::fits(v, 2)) return short_of(v, path + ".fixed", 2);
      item(v->read_pos, 2, path + ".fixed", "two octets, passed over unread");
      v->read_pos += 2;
      return string(v, path + ".socket_path") && ushort(v, path + ".ip6_port", &port, "IPv6 port ") &&
             key(v, path + ".object_key");
  }
}

bool Walker::profile(RecvBuffer *b, const std::string &path) {
  guint32 tag;
  align(b, 4, path + ".tag");
  const guint8 *at = b->read_pos;
  if (!cdr::get_ulong(b, &tag)) return short_of(b, path + ".tag", 4);
  item(at, 4, path + ".tag", "profile tag " + n2s(tag) + " " + profile_tag_name(tag));
  if (tag != IOP_TAG_INTERNET_IOP && tag != IOP_TAG_MULTIPLE_COMPONENTS && tag != IOP_TAG_GENERIC_IOP &&
      tag != IOP_TAG_BRENK_SPECIFIC)
    return octets(b, path + ".profile_data", "raw octets, kept as received");
  RecvBuffer *v = encapsulation(b, path + ".profile_data");
  if (!v) return false;
  // Reset for each profile, so that the version of an earlier one cannot affect this one's
  // components or the wording passed to close.
  minor_ = 0;
  bool ok = profile_body(v, tag, path);
  close(v, path + ".profile_data",
        tag == IOP_TAG_INTERNET_IOP && minor_ == 0 ? "not read in a 1.0 profile: skipped with the encapsulation"
                                                   : "not read: skipped with the encapsulation");
  return ok;
}

// Expects the cursor just behind the byte-order octet, which is read back from the position before
// it.
void Walker::ior(RecvBuffer *b) {
  top_ = b;
  byte_order(b->read_pos - 1, "byte_order");
  guint32 id_len, count;
  if (!ulong(b, "type_id.length", &id_len, "length ")) return;
  const guint8 *length_at = b->read_pos - 4;
  if (!run(b, "type_id", id_len, length_at)) return;
  const guint8 *id = b->read_pos;
  // The last octet is left out of the quoted text just when it is a NUL; a type id without one is
  // still shown here, before it is judged below.
  if (id_len)
    item(id, id_len, "type_id", text_quoted(id, id[id_len - 1] ? id_len : id_len - 1));
  b->read_pos += id_len;
  if (!ulong(b, "profiles.length", &count, "profiles: ")) return;
  // Whether the reference is nil depends on both the type id and the profile count, so the type id
  // is judged after the count is read. An empty type id passes with no profiles and fails with one
  // or more.
  if ((id_len == 0 || id[0] == '\0') && count == 0) {
    item(b->read_pos, 0, "", "the nil reference");
  } else if (id_len == 0) {
    fail("type_id", "length 0: a reference that is not nil needs a type id", length_at);
    return;
  } else if (id[id_len - 1] != '\0') {
    fail("type_id", "the string does not end in NUL", id + id_len - 1);
    return;
  } else {
    for (guint32 i = 0; i < count; i++)
      if (!profile(b, "profiles[" + n2s(i) + "]")) return;
  }
  if (b->read_pos < b->read_end)
    item(b->read_pos, gsize(b->read_end - b->read_pos), "", "behind the reference: not read", ExplainItem::kBehind);
}

}  // namespace

ExplainResult explain_ior(const guint8 *octets, gsize len) {
  ExplainResult r;
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(octets, len);
  if (!buf) {
    r.ok = false;
    r.error_path = "byte_order";
    r.error_reason = "no octets";
    return r;
  }
  // Offsets count from the buffer's own copy of the octets.
  Walker w(buf->read_pos - 1, &r);
  w.ior(buf);
  // The buffer can go now: items hold offsets and strings, not pointers into it.
  giop_recv_buffer_unuse(buf);
  return r;
}

// Needs the same octets that were walked, as items carry just offsets. An item of 20 octets at
// offset 12 gives a full line at 12, then hex-only lines at 20 (8 octets) and 28 (4 octets).
void explain_render(GString *out, const guint8 *octets, gsize len, const ExplainResult &r) {
  constexpr gsize kPerLine = 8;
  for (const ExplainItem &it : r.items) {
    // Clamps the item to the octets given, so that an offset or length beyond len reads nothing.
    // An item of length 0, like the nil reference, still gets its line.
    gsize n = MIN(it.length, it.offset <= len ? len - it.offset : 0);
    gsize first = MIN(n, kPerLine);
    std::string hex;
    for (gsize i = 0; i < first; i++) {
      char h[4];
      g_snprintf(h, sizeof h, i ? " %02x" : "%02x", octets[it.offset + i]);
      hex += h;
    }
    std::string label = std::string(gsize(it.depth) * 2, ' ') + (it.path.empty() ? "-" : it.path);
    // The hex column is 23 wide: eight octets of two digits and seven spaces between them.
    g_string_append_printf(out, "%6" G_GSIZE_FORMAT "  %-23s  %s  %s\n", it.offset, hex.c_str(), label.c_str(),
                           it.meaning.c_str());
    for (gsize row = kPerLine; row < n; row += kPerLine) {
      hex.clear();
      for (gsize i = row; i < MIN(n, row + kPerLine); i++) {
        char h[4];
        g_snprintf(h, sizeof h, i > row ? " %02x" : "%02x", octets[it.offset + i]);
        hex += h;
      }
      g_string_append_printf(out, "%6" G_GSIZE_FORMAT "  %s\n", it.offset + row, hex.c_str());
    }
  }
}
