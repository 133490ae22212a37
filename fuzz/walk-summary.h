/* The tool's walk and the module's reader, each made to say in one common
 * form what a reference holds: whether it reads and where each stops; the
 * type id; each profile's tag, and for the profiles the reader decodes
 * their version, host, port, key and the rest; each component's tag and
 * contents. The walk-fuzz harness and the walk's table test compare the
 * two on the same octets. Header-only. */
#ifndef IOP_FUZZ_WALK_SUMMARY_H
#define IOP_FUZZ_WALK_SUMMARY_H

#include <string>
#include <vector>

#include <glib.h>

#include "iop/iop-profiles.h"
#include "wire/walk.h"

namespace iop_fuzz {

// Both sides are reduced to plain text, so one string comparison covers every kind of record and a
// difference can be printed as it stands. A default Summary is a refusal at octet 0. The type id
// and the profiles are filled only when the reference is accepted, and the strings are copies that
// outlive the buffer or tree they came from.
struct Summary {
  bool accepted = false;
  gsize stopped = 0;  // where the reader's cursor stands in the reference's own data
  std::string type_id;
  std::vector<std::string> profiles;  // one line per profile, components included
};

// Two lower-case hex digits per octet, high half first: 0x0a 0xff gives "0aff". With n = 0 the
// pointer is never read, so an empty sequence may have a NULL buffer.
inline std::string octets_text(const guint8 *p, gsize n) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (gsize i = 0; i < n; i++) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 15];
  }
  return s;
}

inline std::string field(const char *name, const std::string &v) { return std::string(" ") + name + "=" + v; }
// Small integers, enums and booleans also come here and print as decimal numbers: a guint8 of 1
// gives "1", not a character.
inline std::string field(const char *name, guint64 v) { return field(name, std::to_string(v)); }

// --- what the module's reader says ---------------------------------------

inline std::string key_text(const IOP_ObjectKey *k) { return k ? octets_text(k->_buffer, k->_length) : "-"; }
// An absent string and an empty one come out alike, so a NULL in a record does not count as a
// difference from empty text in the walk.
inline std::string str(const char *s) { return s ? s : ""; }

// Must spell each component exactly as walked::component does, with the same names in the same
// order. One component of unknown tag 7 holding 01 02 gives " components=1 [7 octets=0102]".
inline std::string components_from_records(GSList *components) {
  std::string s = field("components", g_slist_length(components));
  for (GSList *l = components; l; l = l->next) {
    auto *c = static_cast<const IOP_Component_rec *>(l->data);
    s += " [" + std::to_string(c->tag);
    switch (c->tag) {
      // The record holds no values, so only the tag is said.
      case IOP_TAG_CODE_SETS:
        break;
      case IOP_TAG_COMPLETE_OBJECT_KEY:
        s += field("key", key_text(reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c)->object_key));
        break;
      case IOP_TAG_SSL_SEC_TRANS: {
        auto *x = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(c);
        s += field("supports", x->target_supports) + field("requires", x->target_requires) + field("port", x->port) +
             field("standard", x->standard_layout);
        break;
      }
      case IOP_TAG_GENERIC_SSL_SEC_TRANS:
        s += field("service", str(reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(c)->service));
        break;
      default: {
        auto *x = reinterpret_cast<const IOP_UnknownComponent_rec *>(c);
        s += field("octets", octets_text(x->component_data._buffer, x->component_data._length));
      }
    }
    s += "]";
  }
  return s;
}

// The tag decides which record lies behind the head, so it is tested before any cast. Any change
// to the text here needs the same change in walked::profile.
inline std::string profile_from_record(const IOP_Profile_rec *p) {
  std::string s = std::to_string(p->tag);
  switch (p->tag) {
    case IOP_TAG_INTERNET_IOP: {
      auto *x = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
      // A NULL key prints as "-", which the walk's hex text can never be, so a key slot left empty
      // by the reader shows up as a difference.
      s += field("version", x->iiop_version) + field("host", str(x->host)) + field("port", x->port) +
           field("key", key_text(x->object_key)) + components_from_records(x->components);
      // Said only when there are such octets; the walk's side likewise adds the field only for a
      // tail node it finds.
      if (x->trailing_octets._length)
        s += field("trailing", octets_text(x->trailing_octets._buffer, x->trailing_octets._length));
      break;
    }
    case IOP_TAG_GENERIC_IOP: {
      auto *x = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(p);
      s += field("version", x->iiop_version) + field("protocol", str(x->protocol_name)) + field("host", str(x->host)) +
           field("service", str(x->service)) + components_from_records(x->components);
      break;
    }
    case IOP_TAG_MULTIPLE_COMPONENTS:
      s += components_from_records(reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components);
      break;
    case IOP_TAG_BRENK_SPECIFIC: {
      auto *x = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p);
      s += field("socket", str(x->socket_path)) + field("port", x->ip6_port) + field("key", key_text(x->object_key));
      break;
    }
    default: {
      auto *x = reinterpret_cast<const IOP_UnknownProfile_rec *>(p);
      s += field("octets", octets_text(x->profile_data._buffer, x->profile_data._length));
    }
  }
  return s;
}

inline Summary reader_summary(const guint8 *octets, gsize len) {
  Summary out;
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(octets, len);
  if (!buf) return out;
  char *id = nullptr;
  GSList *profiles = nullptr;
  // The reader returns TRUE on failure, hence the negation. A failure writes neither output, and
  // neither does the nil reference, so both pointers must start as NULL for the code below.
  out.accepted = !Brenk_demarshal_IOR(nullptr, buf, &id, &profiles);
  // Clamped to the end of the data: a cursor at 14 with the end at 12 counts as 12. It has to be
  // taken before the buffer is given up.
  out.stopped = gsize(MIN(buf->read_pos, buf->read_end) - buf->storage);
  if (out.accepted) {
    // The id points into the buffer's octets, so it is copied before giop_recv_buffer_unuse.
    out.type_id = id ? id : "";
    for (GSList *l = profiles; l; l = l->next) out.profiles.push_back(profile_from_record(static_cast<const IOP_Profile_rec *>(l->data)));
  }
  IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);
  return out;
}

// --- what the walk says ---------------------------------------------------

namespace walked {

using ior::wire::Field;
using ior::wire::kNoNode;
using ior::wire::Tree;

// These helpers are reached only for a tree that was accepted, since walk_summary returns early
// otherwise.
inline std::string text(const Tree &t, guint32 p, Field f) { return t.text(t.child(p, f)); }
inline guint64 number(const Tree &t, guint32 p, Field f) { return t[t.child(p, f)].value; }
// Takes the node itself, where text and number take a parent and a field.
inline std::string octets(const Tree &t, guint32 n) { return octets_text(t.value_octets(t[n]), t[n].value_length); }

inline std::string component(const Tree &t, guint32 c) {
  auto tag = guint32(t[c].value);
  std::string s = " [" + std::to_string(tag);
  // May be kNoNode; the last branch then falls back to the component's raw node.
  guint32 data = t.child(c, Field::kComponentData);
  // Left empty on purpose: without this branch a code sets component would reach the last one and
  // print octets the reader's side does not.
  if (tag == IOP_TAG_CODE_SETS) {
  } else if (tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
    s += field("key", octets(t, t.child(c, Field::kComponentKey)));
  } else if (tag == IOP_TAG_SSL_SEC_TRANS) {
    // The presence of the wide field tells the two layouts apart, and all three numbers must then
    // be taken from the same layout. The wide one matches a record whose standard_layout is FALSE.
    bool wide = t.child(data, Field::kSslSupportsWide) != kNoNode;
    s += field("supports", number(t, data, wide ? Field::kSslSupportsWide : Field::kSslSupports)) +
         field("requires", number(t, data, wide ? Field::kSslRequiresWide : Field::kSslRequires)) +
         field("port", number(t, data, wide ? Field::kSslPortPacked : Field::kSslPort)) + field("standard", !wide);
  } else if (tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
    s += field("service", text(t, data, Field::kGenericSslService));
  } else {
    // Kept as octets by the reader, whether or not the walk decoded them.
    s += field("octets", octets(t, data != kNoNode ? data : t.child(c, Field::kComponentRaw)));
  }
  return s + "]";
}

inline std::string components(const Tree &t, guint32 p) {
  guint32 list = t.child(p, Field::kComponents);
  // No list node reads the same as an empty list, as g_slist_length gives 0 for NULL on the
  // reader's side.
  if (list == kNoNode) return field("components", 0);
  // The count comes from the list node's own value, not from counting the children visited below.
  std::string s = field("components", t[list].value);
  for (guint32 c : ior::wire::children(t, list))
    if (t[c].field == Field::kComponent) s += component(t, c);
  return s;
}

inline std::string profile(const Tree &t, guint32 p) {
  auto tag = guint32(t[p].value);
  std::string s = std::to_string(tag);
  switch (tag) {
    case IOP_TAG_INTERNET_IOP:
      // Only the low eight bits of the version are compared with the record's version index:
      // 0x0102 gives 2.
      s += field("version", number(t, p, Field::kIiopVersion) & 0xff) + field("host", text(t, p, Field::kHost)) +
           field("port", number(t, p, Field::kPort)) + field("key", octets(t, t.child(p, Field::kObjectKey))) +
           components(t, p);
      // Kept behind the key, where no field is: an unread node.
      for (guint32 tail : ior::wire::children(t, p))
        if (t[tail].field == Field::kIiop10Tail) s += field("trailing", octets_text(t.octets + t[tail].offset, t[tail].length));
      break;
    case IOP_TAG_GENERIC_IOP:
      s += field("version", number(t, p, Field::kIiopVersion) & 0xff) +
           field("protocol", text(t, p, Field::kProtocolName)) + field("host", text(t, p, Field::kHost)) +
           field("service", text(t, p, Field::kService)) + components(t, p);
      break;
    case IOP_TAG_MULTIPLE_COMPONENTS:
      s += components(t, p);
      break;
    case IOP_TAG_BRENK_SPECIFIC:
      s += field("socket", text(t, p, Field::kSocketPath)) + field("port", number(t, p, Field::kIp6Port)) +
           field("key", octets(t, t.child(p, Field::kObjectKey)));
      break;
    default:
      s += field("octets", octets(t, t.child(p, Field::kProfileRaw)));
  }
  return s;
}

}  // namespace walked

inline Summary walk_summary(const ior::wire::Tree &t) {
  Summary out;
  out.accepted = t.ok();
  // Set before the early return, because a refusal is compared by this offset.
  out.stopped = t.stop.reader_offset;
  if (!out.accepted) return out;
  // The nil reference has no type id, whatever octets stand there.
  if (t.child(0, ior::wire::Field::kNil) == ior::wire::kNoNode) out.type_id = walked::text(t, 0, ior::wire::Field::kTypeId);
  for (guint32 p : ior::wire::children(t, t.child(0, ior::wire::Field::kProfiles)))
    if (t[p].field == ior::wire::Field::kProfile) out.profiles.push_back(walked::profile(t, p));
  return out;
}

// The first thing the two say differently, or "".
inline std::string summary_difference(const Summary &walk, const Summary &reader) {
  // Acceptance is compared first, as the other members mean something only when both sides agree
  // on it. The stop offsets are compared only when both refuse.
  if (walk.accepted != reader.accepted)
    return std::string("the walk ") + (walk.accepted ? "accepts" : "refuses") + ", the reader " +
           (reader.accepted ? "accepts" : "refuses");
  if (!walk.accepted) {
    if (walk.stopped != reader.stopped)
      return "the walk stops at octet " + std::to_string(walk.stopped) + ", the reader at " +
             std::to_string(reader.stopped);
    return "";
  }
  if (walk.type_id != reader.type_id) return "type id: walk \"" + walk.type_id + "\", reader \"" + reader.type_id + "\"";
  // Equal sizes are settled first, so the loop below can index both vectors with one counter.
  if (walk.profiles.size() != reader.profiles.size())
    return "profiles: walk " + std::to_string(walk.profiles.size()) + ", reader " +
           std::to_string(reader.profiles.size());
  for (gsize i = 0; i < walk.profiles.size(); i++)
    if (walk.profiles[i] != reader.profiles[i])
      return "profiles[" + std::to_string(i) + "]: walk {" + walk.profiles[i] + "}, reader {" + reader.profiles[i] + "}";
  return "";
}

// Both summaries of the same octets, in both the walk's forms, compared.
inline std::string walk_reader_difference(const guint8 *octets, gsize len) {
  // Read once and held against both walks. The summary form must therefore still yield every node
  // the walked functions ask for.
  Summary reader = reader_summary(octets, len);
  for (auto detail : {ior::wire::Detail::kFull, ior::wire::Detail::kSummary}) {
    std::string d = summary_difference(walk_summary(ior::wire::walk(octets, len, detail)), reader);
    if (!d.empty()) return (detail == ior::wire::Detail::kFull ? "full walk: " : "summary walk: ") + d;
  }
  return "";
}

}  // namespace iop_fuzz

#endif
