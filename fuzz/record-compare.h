/* Field-by-field comparison of profile lists: the type of every record and
 * every field of it, component lists and the octets of unknown profiles and
 * components included. Used by the fuzz harnesses and by the suite that
 * replays their corpus, so that both hold a decoded reference to the same
 * standard. Header-only: the suites link the library and nothing else. */
#ifndef IOP_FUZZ_RECORD_COMPARE_H
#define IOP_FUZZ_RECORD_COMPARE_H

#include <cstring>
#include <string>

#include <glib.h>

#include "iop/iop-profiles.h"

namespace iop_fuzz {

// What a complete-object-key component may hold on the second side. The
// harvest takes keys only out of a multiple-components profile, so such a
// component in an IIOP or generic profile keeps the key it came with; the
// writer puts the reference's key into every such slot, so after a write and
// a read the component holds the reference's key (the empty key when the
// reference has none), not its own.
//
// Octets kept behind the key of a 1.0 IIOP profile are written back behind
// the reference's key: when a key slot held a key of another length than the
// reference's (keys_resized), they land at another alignment and may read as
// a component list the second time, so those profiles' tails are not
// compared.
struct KeyRule {
  bool rewritten = false;
  const IOP_ObjectKey *reference_key = nullptr;
  bool keys_resized = false;
};

// Whether some IIOP profile's key, which the writer replaces by the
// reference's (the first key the harvest meets), is of another length.
inline bool iiop_key_lengths_differ(GSList *profiles) {
  const IOP_ObjectKey *first = nullptr;
  bool differ = false;
  auto visit = [&](const IOP_ObjectKey *k, bool iiop) {
    if (!first)
      first = k;
    else if (iiop && k && k->_length != first->_length)
      differ = true;
  };
  for (GSList *l = profiles; l; l = l->next) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      visit(reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p)->object_key, true);
    } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
      visit(reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p)->object_key, false);
    } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      for (GSList *c = reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components; c; c = c->next)
        if (static_cast<const IOP_Component_rec *>(c->data)->tag == IOP_TAG_COMPLETE_OBJECT_KEY)
          visit(static_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(c->data)->object_key, false);
    }
  }
  return differ;
}

inline bool keys_equal(const IOP_ObjectKey *a, const IOP_ObjectKey *b) {
  if (!a || !b) return a == b;
  return a->_length == b->_length && (a->_length == 0 || memcmp(a->_buffer, b->_buffer, a->_length) == 0);
}

inline std::string key_text(const IOP_ObjectKey *k) {
  if (!k) return "(none)";
  std::string s = "[" + std::to_string(k->_length) + "]";
  for (guint32 i = 0; i < k->_length && i < 16; i++) {
    char b[4];
    g_snprintf(b, sizeof b, "%02x", k->_buffer[i]);
    s += b;
  }
  return s;
}

// Raw octets as held: the length and the octets. _release differs on purpose
// (received octets are not released by the ORB core, copies are).
inline bool octets_equal(const CORBA_sequence_CORBA_octet &a, const CORBA_sequence_CORBA_octet &b) {
  if (a._length != b._length) return false;
  if (a._length == 0) return true;
  return a._buffer && b._buffer && memcmp(a._buffer, b._buffer, a._length) == 0;
}

// Received strings are never NULL; local ones may be, and mean "".
inline bool strings_equal(const char *a, const char *b) { return strcmp(a ? a : "", b ? b : "") == 0; }

class Comparer {
 public:
  explicit Comparer(KeyRule rule) : rule_(rule) {}

  // "" when equal, else where and how the two lists first differ.
  std::string profiles(GSList *a, GSList *b) {
    guint i = 0;
    for (; a && b; a = a->next, b = b->next, i++) {
      where_ = "profile " + std::to_string(i);
      if (!profile(static_cast<const IOP_Profile_rec *>(a->data), static_cast<const IOP_Profile_rec *>(b->data)))
        return why_;
    }
    if (a || b) return "profile lists differ in length (one ends at " + std::to_string(i) + ")";
    return "";
  }

 private:
  KeyRule rule_;
  std::string where_;
  std::string why_;

  bool differ(const std::string &what) {
    why_ = where_ + ": " + what;
    return false;
  }

  bool key(const char *field, const IOP_ObjectKey *a, const IOP_ObjectKey *b) {
    if (keys_equal(a, b)) return true;
    return differ(std::string(field) + " " + key_text(a) + " != " + key_text(b));
  }

  bool string(const char *field, const char *a, const char *b) {
    if (strings_equal(a, b)) return true;
    return differ(std::string(field) + " \"" + (a ? a : "(null)") + "\" != \"" + (b ? b : "(null)") + "\"");
  }

  template <typename T>
  bool number(const char *field, T a, T b) {
    if (a == b) return true;
    return differ(std::string(field) + " " + std::to_string(a) + " != " + std::to_string(b));
  }

  bool profile(const IOP_Profile_rec *a, const IOP_Profile_rec *b) {
    if (a->tag != b->tag) return number("tag", a->tag, b->tag);
    where_ += " (tag " + std::to_string(a->tag) + ")";
    switch (a->tag) {
      case IOP_TAG_INTERNET_IOP: {
        auto *x = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(b);
        if (!(number("iiop_version", int(x->iiop_version), int(y->iiop_version)) &&
              string("host", x->host, y->host) && number("port", x->port, y->port) &&
              key("object_key", x->object_key, y->object_key)))
          return false;
        if (rule_.rewritten && rule_.keys_resized && x->iiop_version == GIOP_1_0) return true;
        if (x->trailing_little_endian != y->trailing_little_endian) return differ("trailing_little_endian");
        if (x->empty_list_behind_key != y->empty_list_behind_key) return differ("empty_list_behind_key");
        if (x->trailing_phase != y->trailing_phase)
          return differ("trailing_phase " + std::to_string(x->trailing_phase) + " and " +
                        std::to_string(y->trailing_phase));
        if (!octets_equal(x->trailing_octets, y->trailing_octets))
          return differ("trailing_octets of " + std::to_string(x->trailing_octets._length) + " and " +
                        std::to_string(y->trailing_octets._length) + " octets differ");
        return components(x->components, y->components, false);
      }
      case IOP_TAG_MULTIPLE_COMPONENTS: {
        auto *x = reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(b);
        return components(x->components, y->components, true);
      }
      case IOP_TAG_GENERIC_IOP: {
        auto *x = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(b);
        return number("iiop_version", int(x->iiop_version), int(y->iiop_version)) &&
               string("protocol_name", x->protocol_name, y->protocol_name) && string("host", x->host, y->host) &&
               string("service", x->service, y->service) && components(x->components, y->components, false);
      }
      case IOP_TAG_BRENK_SPECIFIC: {
        auto *x = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(b);
        return string("socket_path", x->socket_path, y->socket_path) &&
               number("ip6_port", x->ip6_port, y->ip6_port) && key("object_key", x->object_key, y->object_key);
      }
      default: {
        auto *x = reinterpret_cast<const IOP_UnknownProfile_rec *>(a);
        auto *y = reinterpret_cast<const IOP_UnknownProfile_rec *>(b);
        if (octets_equal(x->profile_data, y->profile_data)) return true;
        return differ("profile_data of " + std::to_string(x->profile_data._length) + " and " +
                      std::to_string(y->profile_data._length) + " octets differ");
      }
    }
  }

  bool components(GSList *a, GSList *b, bool harvested) {
    std::string outer = where_;
    guint i = 0;
    for (; a && b; a = a->next, b = b->next, i++) {
      where_ = outer + ", component " + std::to_string(i);
      if (!component(static_cast<const IOP_Component_rec *>(a->data), static_cast<const IOP_Component_rec *>(b->data),
                     harvested))
        return false;
    }
    where_ = outer;
    if (a || b) return differ("component lists differ in length (one ends at " + std::to_string(i) + ")");
    return true;
  }

  bool component(const IOP_Component_rec *a, const IOP_Component_rec *b, bool harvested) {
    if (a->tag != b->tag) return number("tag", a->tag, b->tag);
    where_ += " (tag " + std::to_string(a->tag) + ")";
    switch (a->tag) {
      case IOP_TAG_CODE_SETS:
        return true;  // the record holds no values
      case IOP_TAG_COMPLETE_OBJECT_KEY: {
        auto *x = reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(b);
        if (rule_.rewritten && !harvested && x->object_key) {
          static const IOP_ObjectKey kEmpty = {0, 0, nullptr, FALSE};
          return key("object_key (rewritten)", rule_.reference_key ? rule_.reference_key : &kEmpty, y->object_key);
        }
        return key("object_key", x->object_key, y->object_key);
      }
      case IOP_TAG_SSL_SEC_TRANS: {
        auto *x = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(b);
        return number("target_supports", x->target_supports, y->target_supports) &&
               number("target_requires", x->target_requires, y->target_requires) &&
               number("port", x->port, y->port) && number("standard_layout", x->standard_layout, y->standard_layout);
      }
      case IOP_TAG_GENERIC_SSL_SEC_TRANS: {
        auto *x = reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(a);
        auto *y = reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(b);
        return string("service", x->service, y->service);
      }
      default: {
        auto *x = reinterpret_cast<const IOP_UnknownComponent_rec *>(a);
        auto *y = reinterpret_cast<const IOP_UnknownComponent_rec *>(b);
        if (octets_equal(x->component_data, y->component_data)) return true;
        return differ("component_data of " + std::to_string(x->component_data._length) + " and " +
                      std::to_string(y->component_data._length) + " octets differ");
      }
    }
  }
};

// "" when the two lists hold equal records.
inline std::string compare_profiles(GSList *a, GSList *b, KeyRule rule = {}) { return Comparer(rule).profiles(a, b); }

}  // namespace iop_fuzz

#endif
