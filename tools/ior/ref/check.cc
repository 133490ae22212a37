#include "ref/check.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include <arpa/inet.h>

#include "common/address-family.h"
#include "common/ipv4-text.h"
#include "common/number-text.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "platform/objref.h"
#include "ref/decoded.h"
#include "ref/secure-endpoints.h"
#include "wire/names.h"
#include "wire/tags.h"

using ior::wire::children;
using ior::wire::Field;
using ior::wire::kNoNode;
using ior::wire::Node;
using ior::wire::Remark;
using ior::wire::Tree;

namespace {

std::string n2s(guint64 v) { return std::to_string(v); }

class Checker {
 public:
  explicit Checker(std::vector<Finding> *out) : out_(out) {}
  void add(Finding::Grade g, const std::string &path, const std::string &msg) { out_->push_back({g, path, msg}); }
  // A host's findings at the path that path() makes, called only when
  // there is one.
  template <class Path>
  void host(Path path, const char *host);

 private:
  std::vector<Finding> *out_;
};

template <class Path>
void Checker::host(Path at, const char *h) {
  if (text_has_hidden(reinterpret_cast<const guint8 *>(h), strlen(h))) {
    add(Finding::kError, at(),
        "host " + text_quoted(h) +
            " holds control or format characters: no name service resolves it, and shown as it is it reads as "
            "another host");
    return;
  }
  HostKind kind = classify_host(h);
  guint8 a[4];
  bool legacy = ipv4_legacy_spelling(h, a);
  if (kind == kHostPublic && !legacy) return;
  std::string path = at(), shown = text_quoted(h);
  if (legacy) {
    std::string address = ipv4_dotted(a);
    add(Finding::kWarning, path,
        "host " + shown + " is " + address +
            " to resolvers, which take a number, fewer than four parts, or octal or hex parts for an IPv4 address: "
            "write " + address + " if that is meant, else the name");
    // The address it means is what a client reaches.
    shown += " (" + address + ")";
  }
  switch (kind) {
    case kHostLoopback:
      add(Finding::kWarning, path, "host " + shown + " is a loopback address: a client elsewhere reaches itself");
      break;
    case kHostUnspecified:
      add(Finding::kWarning, path, "host " + shown + " is the unspecified address: no client can connect to it");
      break;
    case kHostThisNetwork:
      add(Finding::kWarning, path,
          "host " + shown + " lies in 0.0.0.0/8, which is no host's address: where a client's connection goes is up "
                            "to its system");
      break;
    case kHostLinkLocal:
      add(Finding::kWarning, path, "host " + shown + " is link-local: only clients on the same link reach it");
      break;
    case kHostPrivate:
      add(Finding::kNote, path, "host " + shown + " is a private address: clients outside its network cannot reach it");
      break;
    case kHostUnqualified:
      add(Finding::kNote, path, "host " + shown + " is an unqualified name: it resolves only inside its own domain");
      break;
    case kHostPublic:
      break;
  }
}

// IDL:name:major.minor, or one of the other standard forms of repository
// id: RMI: (Java), DCE: (a UUID) and LOCAL: (anything behind it).
bool type_id_well_formed(const std::string &id) {
  for (const char *other : {"RMI:", "DCE:", "LOCAL:"})
    if (g_str_has_prefix(id.c_str(), other)) return id.size() > strlen(other) || strcmp(other, "LOCAL:") == 0;
  // The name may hold colons of its own.
  if (!g_str_has_prefix(id.c_str(), "IDL:")) return false;
  gsize colon = id.rfind(':');
  if (colon <= 4) return false;
  std::string version = id.substr(colon + 1);
  gsize dot = version.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == version.size()) return false;
  for (gsize i = 0; i < version.size(); i++)
    if (i != dot && !g_ascii_isdigit(version[i])) return false;
  return true;
}

// A type id whose octets hold a NUL before their last: the readers take
// the id to end at the NUL.
void check_type_id_nul(const Tree &t, Checker &c) {
  guint32 id = t.child(0, Field::kTypeId);
  if (id == kNoNode || t[id].value_length < 2) return;
  const guint8 *octets = t.value_octets(t[id]);
  gsize len = t[id].value_length;
  auto *nul = static_cast<const guint8 *>(memchr(octets, '\0', len - 1));
  if (!nul) return;
  gsize shown = octets[len - 1] == '\0' ? len - 1 : len, at = gsize(nul - octets);
  c.add(Finding::kNote, "type_id",
        "the type id's octets hold a NUL at octet " + n2s(t[id].value_offset + at) + ", before their end (" +
            text_quoted(octets, shown) + "): readers take the id to end there, at " + text_quoted(octets, at));
}

bool keys_equal(const IOP_ObjectKey *a, const IOP_ObjectKey *b) {
  if (!a || !b) return a == b;
  return a->_length == b->_length && (a->_length == 0 || memcmp(a->_buffer, b->_buffer, a->_length) == 0);
}

bool seq_equal(const CORBA_sequence_CORBA_octet &a, const CORBA_sequence_CORBA_octet &b) {
  return a._length == b._length && (a._length == 0 || memcmp(a._buffer, b._buffer, a._length) == 0);
}

// The first field in which two component lists differ, or "". The
// path is made only for the field that differs.
std::string components_differ(GSList *a, GSList *b, const std::string &profile) {
  for (guint i = 0;; i++, a = a->next, b = b->next) {
    if (!a || !b) return a == b ? "" : profile + ".components.length";
    struct At {
      const std::string &profile;
      guint i;
      std::string operator+(const char *rest) const { return profile + ".components[" + n2s(i) + "]" + rest; }
    } at{profile, i};
    auto *ca = static_cast<IOP_Component_rec *>(a->data), *cb = static_cast<IOP_Component_rec *>(b->data);
    if (ca->tag != cb->tag) return at + ".tag";
    if (ca->tag == IOP_TAG_CODE_SETS) continue;
    if (ca->tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
      if (!keys_equal(reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(ca)->object_key,
                      reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(cb)->object_key))
        return at + ".component_data";
    } else if (ca->tag == IOP_TAG_SSL_SEC_TRANS) {
      auto *x = reinterpret_cast<IOP_TAG_SSL_SEC_TRANS_rec *>(ca), *y = reinterpret_cast<IOP_TAG_SSL_SEC_TRANS_rec *>(cb);
      if (x->target_supports != y->target_supports) return at + ".component_data.target_supports";
      if (x->target_requires != y->target_requires) return at + ".component_data.target_requires";
      if (x->port != y->port) return at + ".component_data.port";
    } else if (ca->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
      if (g_strcmp0(reinterpret_cast<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(ca)->service,
                    reinterpret_cast<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(cb)->service) != 0)
        return at + ".component_data.service";
    } else if (!seq_equal(reinterpret_cast<IOP_UnknownComponent_rec *>(ca)->component_data,
                          reinterpret_cast<IOP_UnknownComponent_rec *>(cb)->component_data)) {
      return at + ".component_data";
    }
  }
}

// Where an object key lies in a profile's tree: its own key field, for
// the profiles that carry one.
guint32 key_node(const Tree &t, guint32 profile) { return t.child(profile, Field::kObjectKey); }

// The module's reader on the octets its writer wrote: the records the
// round trip compares, and whether each profile carried the key the
// checked reference's profile of that place carries (taken before the
// harvest moves the keys out). No walk: it accepts exactly what the
// readers accept, so it is made only for the message when they refuse.
class ReadBack {
 public:
  ReadBack() = default;
  ReadBack(const ReadBack &) = delete;
  ReadBack &operator=(const ReadBack &) = delete;
  ~ReadBack() { clear(); }

  // FALSE when the readers refuse the octets.
  bool read(GBytes *octets, const DecodedRef &ref);

  std::string type_id;
  CORBA_Object obj = nullptr;
  std::vector<bool> same_key;  // by profile

 private:
  void clear() {
    if (obj) Brenk_Object_release(obj);
    obj = nullptr;
    type_id.clear();
    same_key.clear();
    messages_.clear();
  }
  // The library's warnings, which say nothing the comparison does not.
  std::vector<std::string> messages_;
};

// A profile record's own key: IIOP and this module's profiles carry one.
const IOP_ObjectKey *record_key(const IOP_Profile_rec *p) {
  if (p->tag == IOP_TAG_INTERNET_IOP) return reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p)->object_key;
  if (p->tag == IOP_TAG_BRENK_SPECIFIC) return reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p)->object_key;
  return nullptr;
}

bool ReadBack::read(GBytes *octets, const DecodedRef &ref) {
  clear();
  gsize len;
  auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(data, len);
  if (!buf) return false;
  char *id = nullptr;
  GSList *profiles = nullptr;
  ior::LogCapture capture(&messages_);
  gboolean failed = Brenk_demarshal_IOR(nullptr, buf, &id, &profiles);
  if (!failed) type_id = id ? id : "";
  giop_recv_buffer_unuse(buf);
  if (failed) return false;
  const Tree &t = ref.tree;
  guint i = 0;
  for (GSList *l = profiles; l; l = l->next, i++) {
    const IOP_ObjectKey *key = record_key(static_cast<IOP_Profile_rec *>(l->data));
    guint32 k = i < ref.profiles.size() ? key_node(t, ref.profiles[i]) : kNoNode;
    bool same = k == kNoNode || !key ? k == kNoNode && !key
                                     : t[k].value_length == key->_length &&
                                           (key->_length == 0 || memcmp(t.value_octets(t[k]), key->_buffer, key->_length) == 0);
    same_key.push_back(same);
  }
  obj = Brenk_Object_new(nullptr, nullptr);
  obj->profile_list = profiles;
  obj->object_key = IOP_profiles_sync_objkey(profiles);
  return true;
}

// The first field in which the checked reference and its reading back
// differ, record by record: the type id, the harvested key, then each
// profile's fields and the key it carried. "" when they are equal.
std::string records_differ(const DecodedRef &a, const ReadBack &b) {
  if (a.type_id != b.type_id) return "type_id";
  if (!keys_equal(a.obj->object_key, b.obj->object_key)) return "object_key (harvested)";
  GSList *pa = a.obj->profile_list, *pb = b.obj->profile_list;
  for (guint i = 0;; i++, pa = pa->next, pb = pb->next) {
    if (!pa || !pb) return pa == pb ? "" : "profiles.length";
    std::string at = "profiles[" + n2s(i) + "]";
    auto *x = static_cast<IOP_Profile_rec *>(pa->data), *y = static_cast<IOP_Profile_rec *>(pb->data);
    if (x->tag != y->tag) return at + ".tag";
    if (i < a.profiles.size() && !b.same_key[i]) return at + ".object_key";
    std::string d;
    if (x->tag == IOP_TAG_INTERNET_IOP) {
      auto *p = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(x), *q = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(y);
      if (p->iiop_version != q->iiop_version) return at + ".iiop_version";
      if (g_strcmp0(p->host, q->host) != 0) return at + ".host";
      if (p->port != q->port) return at + ".port";
      d = components_differ(p->components, q->components, at);
    } else if (x->tag == IOP_TAG_GENERIC_IOP) {
      auto *p = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(x), *q = reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(y);
      if (p->iiop_version != q->iiop_version) return at + ".iiop_version";
      if (g_strcmp0(p->protocol_name, q->protocol_name) != 0) return at + ".protocol_name";
      if (g_strcmp0(p->host, q->host) != 0) return at + ".host";
      if (g_strcmp0(p->service, q->service) != 0) return at + ".service";
      d = components_differ(p->components, q->components, at);
    } else if (x->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      d = components_differ(reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(x)->components,
                            reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(y)->components, at);
    } else if (x->tag == IOP_TAG_BRENK_SPECIFIC) {
      auto *p = reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(x), *q = reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(y);
      if (g_strcmp0(p->socket_path, q->socket_path) != 0) return at + ".socket_path";
      if (p->ip6_port != q->ip6_port) return at + ".ip6_port";
    } else if (!seq_equal(reinterpret_cast<IOP_UnknownProfile_rec *>(x)->profile_data,
                          reinterpret_cast<IOP_UnknownProfile_rec *>(y)->profile_data)) {
      return at + ".profile_data";
    }
    if (!d.empty()) return d;
  }
}

constexpr guint32 kEstablishTrustInClient = 0x40;
// What only a protected connection gives: from Integrity (0x02) to
// EstablishTrustInClient.
constexpr guint32 kOnlyOverSsl = 0x7e;

// "Integrity, Confidentiality" for the association options set.
std::string association_options(guint32 bits) {
  BitNames names = bit_names(ior::wire::Names::kAssociationOptions, bits);
  std::string s;
  names_joined(s, names.names, names.count);
  return s;
}

// A target that requires an option it does not support: a client that
// takes both sets at their word finds no way to satisfy it.
void unsupported_requirement(guint32 supported, guint32 required, std::string at, Checker &c) {
  if (guint32 missing = required & ~supported)
    c.add(Finding::kWarning, std::move(at),
          "the target requires " + association_options(missing) +
              ", which its target_supports does not hold: a client that honours both finds no way to connect");
}

// What an SSL component's target_requires asks of clients: a certificate
// of their own, and a protection that the profile's plain port (when it
// has one) cannot give.
template <class Path>
void ssl_requires(const Tree &t, guint32 data, guint16 plain_port, Path at, Checker &c) {
  guint32 rq = t.ssl_requires(data);
  if (rq == kNoNode) return;
  auto required = guint32(t[rq].value);
  guint32 sp = t.ssl_supports(data);
  if (sp != kNoNode) unsupported_requirement(guint32(t[sp].value), required, at() + ".target_requires", c);
  if (plain_port && (required & kOnlyOverSsl)) {
    guint32 port = t.ssl_port(data);
    c.add(Finding::kNote, at() + ".target_requires",
          "the target requires " + association_options(required & kOnlyOverSsl) +
              ", which a plain connection cannot give: a server that holds to it refuses clients on the plain port " +
              n2s(plain_port) + ", and clients that honour it connect only to the SSL port" +
              (port != kNoNode ? " " + n2s(t[port].value) : ""));
  }
  if (required & kEstablishTrustInClient)
    c.add(Finding::kNote, at() + ".target_requires",
          "the target requires EstablishTrustInClient: a client needs a certificate of its own to connect");
}

// The same of a CSIv2 mechanism list: a TLS transport that requires
// EstablishTrustInClient wants a client certificate. Where the transport
// is not read, a mechanism's target_requires (what its layers require
// together) with EstablishTrustInClient that its authentication layer
// (as_context) does not require says the same of the transport.
template <class Path>
void csi_requires(const Tree &t, guint32 data, Path at, Checker &c) {
  for (guint32 m : children(t, t.child(data, Field::kCsiMechanisms))) {
    if (t[m].field != Field::kCsiMechanism) continue;
    auto mechanism = [&] { return at() + ".mechanisms[" + n2s(t[m].index) + "]"; };
    guint32 tls = csi_tls_trans(t, m);
    if (tls != kNoNode) {
      guint32 rq = t.child(tls, Field::kCsiTargetRequires);
      guint32 sp = t.child(tls, Field::kCsiTargetSupports);
      if (rq != kNoNode && sp != kNoNode)
        unsupported_requirement(guint32(t[sp].value), guint32(t[rq].value),
                                mechanism() + ".transport_mech.data.target_requires", c);
      if (rq != kNoNode && (t[rq].value & kEstablishTrustInClient))
        c.add(Finding::kNote, mechanism() + ".transport_mech.data.target_requires",
              "the TLS transport requires EstablishTrustInClient: a client needs a certificate of its own to connect");
      continue;
    }
    guint32 rq = t.child(m, Field::kCsiTargetRequires);
    guint32 as = t.child(t.child(m, Field::kCsiAsContext), Field::kCsiTargetRequires);
    if (rq != kNoNode && (t[rq].value & kEstablishTrustInClient) &&
        (as == kNoNode || !(t[as].value & kEstablishTrustInClient)))
      c.add(Finding::kNote, mechanism() + ".target_requires",
            "the target requires EstablishTrustInClient of the transport (its as_context does not): a client needs a "
            "certificate of its own to connect");
  }
}

// Where a standard item kept as octets lies, and what it is: a component
// (at its own path, by its tag), or inside one a policy's value or a
// CSIv2 transport's data (at the octets' path).
std::pair<std::string, std::string> not_decoded(const Tree &t, guint32 raw) {
  guint32 holder = t[raw].parent;
  const Node &h = t[holder];
  if (h.field == Field::kComponent) return {t.path(holder), component_tag_name(guint32(h.value))};
  std::string what = "this value";
  if (h.field == Field::kPolicy) {
    guint32 type = t.child(holder, Field::kPolicyType);
    auto v = guint32(t[type].value);
    const char *name = value_name(ior::wire::Names::kPolicyTypes, v);
    what = "the value of policy " + (name ? std::string(name) : "type " + n2s(v));
  } else if (h.field == Field::kCsiTransportMech) {
    guint32 tag = t.child(holder, Field::kCsiTransportTag);
    what = std::string("the transport data of ") + component_tag_name(guint32(t[tag].value));
  }
  return {t.path(raw), what};
}

// A secure endpoint no client can connect to: port 0, or, for a CSIv2 TLS
// address (which names a host of its own), a host that is none or that a
// client elsewhere cannot reach.
void secure_endpoint(const Tree &t, const SecureEndpoint &e, Checker &c) {
  bool ssl = e.source == SecureEndpoint::Source::kSslComponent;
  if (e.port == 0)
    c.add(Finding::kWarning, t.path(e.node),
          ssl ? "the SSL component's port is 0: it names no secure address, and a client that needs SSL has none to "
                "connect to"
              : "the TLS address's port is 0: no client can connect to it");
  if (ssl) return;
  std::string host = t.path(t[e.node].parent) + ".host_name";
  if (e.host.empty())
    c.add(Finding::kWarning, host, "the TLS address's host is empty: no client can connect to it");
  else
    c.host([&] { return host; }, e.host.c_str());
}

void check_remarks(const DecodedRef &ref, Checker &c) {
  const Tree &t = ref.tree;
  for (const ior::wire::Diagnostic &d : t.diagnostics) {
    const Node &n = t[d.node];
    switch (d.remark) {
      case Remark::kBehind:
        c.add(Finding::kWarning, "", n2s(n.length) + " octets behind the reference, which no reader reads");
        break;
      case Remark::kUnread:
        if (n.field == Field::kIiop10Tail) {
          c.add(Finding::kWarning, t.path(d.node),
                n2s(n.length) + " octets behind the key of an IIOP 1.0 profile, which hold no component list: other "
                                "ORBs ignore them, iop-profiles keeps them and passes them on");
          break;
        }
        c.add(Finding::kWarning, t.path(d.node),
              n2s(n.length) + " octets behind the last field, inside the encapsulation: no reader reads them");
        break;
      case Remark::kByteOrderBits: {
        // A summary walk keeps no byte-order node: the remark is on the
        // reference or the encapsulation, whose contents start with the
        // octet.
        std::string path = t.path(d.node), hex;
        gsize at = n.offset;
        if (n.role != ior::wire::Role::kByteOrder) {
          if (!path.empty()) path.push_back('.');
          path.append(ior::wire::field_info(Field::kByteOrder).segment);
          at = n.value_offset;
        }
        ior::append_hex8(hex, t.octets[at]);
        c.add(Finding::kWarning, path,
              "byte-order octet " + hex +
                  " has bits other than bit 0 set: readers that compare the whole octet read the other byte order");
        break;
      }
      case Remark::kNotDecoded: {
        // As decode shows it, with where its decoding broke.
        std::string why = d.detail.empty() ? "" : ": " + d.detail + " at octet " + n2s(d.offset);
        auto [path, what] = not_decoded(t, d.node);
        c.add(Finding::kWarning, path,
              what + " does not parse" + why + "; shown as hex: clients that read it refuse the reference or pass over it");
        break;
      }
    }
  }
}

}  // namespace

const char *finding_grade_name(Finding::Grade g) {
  return g == Finding::kError ? "error" : g == Finding::kWarning ? "warning" : "note";
}

namespace {

HostKind classify_ipv4(const guint8 a[4]) {
  if (a[0] == 127) return kHostLoopback;
  if (a[0] == 0) return a[1] || a[2] || a[3] ? kHostThisNetwork : kHostUnspecified;
  if (a[0] == 169 && a[1] == 254) return kHostLinkLocal;
  if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168) ||
      (a[0] == 100 && (a[1] & 0xc0) == 64))
    return kHostPrivate;
  return kHostPublic;
}

}  // namespace

HostKind classify_host(const char *host) {
  const char *h = host ? host : "";
  guint8 a[16];
  // Every spelling of an IPv4 address that resolvers take, "127.1" too.
  if (ipv4_from_text(h, a)) return classify_ipv4(a);
  if (inet_pton(AF_INET6, h, a) == 1) {
    static const guint8 kZero[16] = {};
    if (memcmp(a, kZero, 15) == 0 && a[15] == 1) return kHostLoopback;
    if (memcmp(a, kZero, 16) == 0) return kHostUnspecified;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return kHostLinkLocal;
    if ((a[0] & 0xfe) == 0xfc) return kHostPrivate;
    static const guint8 kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (memcmp(a, kMapped, 12) == 0) return classify_ipv4(a + 12);
    return kHostPublic;
  }
  // A name, without its trailing dots, compared without regard to case.
  std::string_view name = h;
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  auto ends_with = [&](std::string_view s) {
    return name.size() >= s.size() && g_ascii_strncasecmp(name.data() + name.size() - s.size(), s.data(), s.size()) == 0;
  };
  if ((name.size() == 9 && ends_with("localhost")) || ends_with(".localhost")) return kHostLoopback;
  if (name.find('.') == std::string_view::npos) return kHostUnqualified;
  return kHostPublic;
}

namespace {

// A profile's octets, tag and all.
std::string_view octets_of_profile(const Tree &t, guint32 p) {
  return {reinterpret_cast<const char *>(t.octets + t[p].offset), t[p].length};
}

constexpr guint kFewProfiles = 8;

}  // namespace

struct CheckRun::State {
  DecodedRef ref;
  ReadBack back;
  // Repeats: the same octets as an earlier profile, found (past the first
  // few) by a table of the profiles' octets so that many profiles cost no
  // more than one each.
  std::unordered_map<std::string_view, guint> seen;
};

CheckRun::CheckRun() : state_(new State) {}
CheckRun::~CheckRun() { delete state_; }

std::vector<Finding> check_octets(const guint8 *octets, gsize len) {
  std::vector<Finding> out;
  GBytes *bytes = g_bytes_new(octets, len);
  CheckRun().check(bytes, &out);
  g_bytes_unref(bytes);
  return out;
}

void CheckRun::check(GBytes *octets, std::vector<Finding> *findings) {
  std::vector<Finding> &out = *findings;
  out.clear();
  Checker c(&out);
  DecodedRef &ref = state_->ref;
  GError *error = nullptr;
  // The summary walk: check reads fields, not the framing around them.
  if (!ior_decode_octets(octets, &ref, &error, ior::wire::Detail::kSummary)) {
    // The walk's stop, as every command names it.
    const Tree &t = ref.tree;
    if (!t.ok())
      c.add(Finding::kError, t.path(t.stop.node), t.stop.detail + " at octet " + n2s(t.stop.offset));
    else
      c.add(Finding::kError, "", error->message);
    g_clear_error(&error);
    return;
  }
  const Tree &t = ref.tree;
  for (const RefNote &note : ref.notes)
    if (!note.dropped || ior::verbosity() == ior::Verbosity::kVerbose) c.add(Finding::kNote, t.path(note.node), note.text);
  check_remarks(ref, c);
  check_type_id_nul(t, c);
  if (ref.nil) return;

  if (ref.type_id.empty())
    c.add(Finding::kNote, "type_id",
          "the type id is empty, as in every reference made from a corbaloc: URL: a client learns the type from the "
          "object itself");
  else if (!type_id_well_formed(ref.type_id))
    c.add(Finding::kWarning, "type_id",
          "type id " + text_quoted(ref.type_id) + " is not of the form IDL:name:major.minor");

  std::unordered_map<std::string_view, guint> &seen = state_->seen;
  seen.clear();
  bool connectable = false;
  guint i = 0;
  std::vector<SecureEndpoint> endpoints = secure_endpoints(ref);
  for (GSList *l = ref.obj->profile_list; l; l = l->next, i++) {
    auto *p = static_cast<IOP_Profile_rec *>(l->data);
    guint32 pn = ref.profiles[i];
    std::string at = "profiles[" + n2s(i) + "]";

    GIOP_VersionIndex v;
    const char *proto = nullptr, *host = nullptr, *service = nullptr;
    gboolean ssl;
    char port_buf[8];
    if (IOP_profile_get_info(ref.obj, p, &v, &proto, &host, &service, &ssl, port_buf)) connectable = true;

    guint32 key = key_node(t, pn);
    if (key != kNoNode && t[key].value_length == 0)
      c.add(Finding::kWarning, at + ".object_key", "the object key is empty: no server can tell the object by it");

    std::string_view octets_of = octets_of_profile(t, pn);
    // A few profiles are compared one by one; the table takes them once
    // there are more.
    guint repeated = i;
    if (i < kFewProfiles) {
      for (guint k = 0; k < i && repeated == i; k++)
        if (octets_of_profile(t, ref.profiles[k]) == octets_of) repeated = k;
    } else {
      if (i == kFewProfiles)
        for (guint k = 0; k < i; k++) seen.emplace(octets_of_profile(t, ref.profiles[k]), k);
      auto [first, fresh] = seen.emplace(octets_of, i);
      if (!fresh) repeated = first->second;
    }
    if (repeated != i) c.add(Finding::kWarning, at, "repeats profiles[" + n2s(repeated) + "] octet for octet");

    std::string own_host;
    bool has_own_host = false;
    guint16 own_port = 0;
    if (p->tag == IOP_TAG_INTERNET_IOP) {
      own_host = t.text(t.child(pn, Field::kHost));
      has_own_host = true;
      own_port = guint16(t[t.child(pn, Field::kPort)].value);
      c.host([&] { return at + ".host"; }, own_host.c_str());
    } else if (p->tag == IOP_TAG_GENERIC_IOP) {
      std::string protocol = t.text(t.child(pn, Field::kProtocolName));
      if (protocol == "IPv4" || protocol == "IPv6") {
        std::string h = t.text(t.child(pn, Field::kHost));
        c.host([&] { return at + ".host"; }, h.c_str());
        int family = address_family(h.c_str());
        if (family && family != (protocol == "IPv4" ? 4 : 6))
          c.add(Finding::kWarning, at + ".host",
                "host " + text_quoted(h.c_str()) + " is an IPv" + n2s(family) + " address in a profile for " +
                    protocol + ": a client connects to it as " + protocol + " and fails");
      }
    }

    // Components, as the walk read them.
    guint32 version = t.child(pn, Field::kIiopVersion), list = t.child(pn, Field::kComponents);
    if (p->tag == IOP_TAG_INTERNET_IOP && version != kNoNode && (t[version].value & 0xff) == 0 && list != kNoNode) {
      if (t[list].value == 0)
        c.add(Finding::kWarning, at + ".components",
              "an empty component list behind the key of an IIOP 1.0 profile, which ends at its key: other ORBs "
              "refuse the reference");
      else
        c.add(Finding::kWarning, at + ".components",
              "an IIOP 1.0 profile carries no components: other ORBs refuse the reference or ignore them (a server "
              "with IIOP 1.1 or later writes them where every ORB reads them)");
    }
    bool ssl_port = false, csi = false;
    guint32 unix_trans = kNoNode;
    // The profile's addresses by family: its host and its alternates.
    guint families[2] = {};
    int own_family = has_own_host ? address_family(own_host.c_str()) : 0;
    if (own_family) families[own_family == 6]++;
    guint j = 0;
    for (guint32 cn : children(t, list)) {
      if (t[cn].field != Field::kComponent) continue;
      // The component's path, made only for a finding.
      auto cat = [&, j = j++] { return at + ".components[" + n2s(j) + "]"; };
      auto tag = guint32(t[cn].value);
      guint32 data = t.child(cn, Field::kComponentData);
      if (tag == IOP_TAG_SSL_SEC_TRANS) {
        bool wide = t.child(data, Field::kSslSupportsWide) != kNoNode;
        guint32 port = t.ssl_port(data);
        if (port != kNoNode && t[port].value) ssl_port = true;
        if (wide)
          c.add(Finding::kWarning, cat() + ".component_data",
                "SSL component in the " + n2s(t[data].value_length) +
                    "-octet layout of iop-profiles (ulong target_supports and target_requires): other ORBs read the standard "
                    "8-octet one and misread the port (ior encode --ssl-layout standard writes that one)");
        ssl_requires(t, data, p->tag == IOP_TAG_INTERNET_IOP ? own_port : 0, [&] { return cat() + ".component_data"; },
                     c);
      } else if (tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
        if (t[t.child(cn, Field::kComponentKey)].value_length == 0)
          c.add(Finding::kWarning, cat() + ".component_data", "the complete object key is empty");
      } else if (tag == ior::wire::kTagCsiSecMechList) {
        csi = true;
        csi_requires(t, data, [&] { return cat() + ".component_data"; }, c);
      } else if (tag == ior::wire::kTagOmniorbUnixTrans) {
        if (data != kNoNode) unix_trans = data;
      } else if (tag == ior::wire::kTagAlternateIiopAddress && data != kNoNode) {
        // One that does not parse is a remark of the walk's, above.
        std::string ahost = t.text(t.child(data, Field::kAlternateHost));
        c.host([&] { return cat() + ".component_data.host"; }, ahost.c_str());
        if (int family = address_family(ahost.c_str())) families[family == 6]++;
      }
    }
    for (const SecureEndpoint &e : endpoints)
      if (e.profile == i) secure_endpoint(t, e, c);
    if (families[0] && families[1])
      c.add(Finding::kNote, at,
            "addresses of both families, the host and its alternates: " + n2s(families[0]) + " IPv4 and " +
                n2s(families[1]) + " IPv6; a client of one family reaches the object only through those of its own");
    if (p->tag == IOP_TAG_INTERNET_IOP && own_port == 0 && ssl_port)
      c.add(Finding::kWarning, at + ".port",
            "port 0: the SSL component's port is the only way in, and a corbaloc: URL of this reference loses it");
    // A CSIv2 mechanism list may hold the way in.
    if (p->tag == IOP_TAG_INTERNET_IOP && own_port == 0 && !ssl_port && !csi && unix_trans != kNoNode) {
      std::string path = t.text(t.child(unix_trans, Field::kUnixPath)), host = t.text(t.child(unix_trans, Field::kUnixHost));
      c.add(Finding::kWarning, at + ".port",
            "port 0: the only way in is the UNIX socket " + text_quoted(path.c_str()) +
                " of TAG_OMNIORB_UNIX_TRANS, which only omniORB clients on host " + text_quoted(host.c_str()) + " reach");
    }
  }
  if (!connectable)
    c.add(Finding::kWarning, "profiles", "no profile that iop-profiles can connect through");

  // Round trip: written again by the module's writer and read back.
  GBytes *again = ior_ref_written(&ref);
  // Written back octet for octet as received (as most references are), it
  // reads back as it read: nothing to compare.
  if (!g_bytes_equal(again, octets)) {
    ReadBack &back = state_->back;
    if (!back.read(again, ref)) {
      // The walk names where the octets go wrong. It refuses what the
      // readers refuse; should it ever not, the finding still stands.
      DecodedRef refused;
      ior_decode_octets(again, &refused, &error, ior::wire::Detail::kSummary);
      c.add(Finding::kWarning, "",
            std::string("written again by the iop-profiles writer, the reference does not read back: ") +
                (error ? error->message : "the module's reader refuses it"));
      g_clear_error(&error);
    } else {
      std::string d = records_differ(ref, back);
      if (!d.empty())
        c.add(Finding::kWarning, d, "written again by the iop-profiles writer and read back, this field differs: "
                                    "an ORB on iop-profiles passes the reference on changed");
    }
  }
  g_bytes_unref(again);
}
