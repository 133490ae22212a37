#include "view/component-view.h"

#include "common/text-escape.h"
#include "iop/iop-profiles.h"
#include "wire/names.h"
#include "wire/tags.h"

using ior::wire::children;
using ior::wire::Field;
using ior::wire::kNoNode;
using ior::wire::Node;
using ior::wire::Remark;
using ior::wire::Tree;

namespace {

std::string hex_of(const Tree &t, guint32 n) { return hex_string(t.value_octets(t[n]), t[n].value_length); }

// A code set by its registry id.
ViewNode code_set(const std::string &key, guint32 id) {
  ViewNode n;
  n.key = key;
  n.add_string("code_set", hex32(id));
  const char *name = code_set_name(id);
  n.add_string("name", name ? name : "unknown");
  return n;
}

// CodeSetComponent: native code set, then the conversion code sets.
void code_set_component(const Tree &t, guint32 cs, ViewNode &out) {
  out.add(code_set("native", guint32(t[t.child(cs, Field::kNativeCodeSet)].value)));
  ViewNode &conv = out.add_array("conversion_code_sets");
  for (guint32 c : children(t, t.child(cs, Field::kConversionCodeSets)))
    if (t[c].field == Field::kConversionCodeSet) conv.add(code_set("", guint32(t[c].value)));
}

void policies(const Tree &t, guint32 data, ViewNode &out) {
  ViewNode &list = out.add_array("policies");
  for (guint32 p : children(t, t.child(data, Field::kPolicies))) {
    if (t[p].field != Field::kPolicy) continue;
    ViewNode &v = list.add(ViewNode{});
    v.add_int("policy_type", gint64(t[t.child(p, Field::kPolicyType)].value));
    v.add_string("value", hex_of(t, t.child(p, Field::kPolicyValue)));
  }
}

gint64 number(const Tree &t, guint32 parent, Field f) { return gint64(t[t.child(parent, f)].value); }

// The two ushorts every CSI context begins with; the first target_requires
// child of a mechanism is its own, so contexts look past it.
void supports_requires(const Tree &t, guint32 ctx, ViewNode &out) {
  out.add_int("target_supports", number(t, ctx, Field::kCsiTargetSupports));
  out.add_int("target_requires", number(t, ctx, Field::kCsiTargetRequires));
}

void csi_mechanism(const Tree &t, guint32 m, ViewNode &out) {
  out.add_int("target_requires", number(t, m, Field::kCsiTargetRequires));
  guint32 transport = t.child(m, Field::kCsiTransportMech);
  ViewNode &tr = out.add_object("transport_mech");
  guint32 tag = guint32(number(t, transport, Field::kCsiTransportTag));
  tr.add_int("tag", tag);
  tr.add_string("tag_name", component_tag_name(tag));
  tr.add_string("hex", hex_of(t, t.child(transport, Field::kCsiTransportData)));

  guint32 as = t.child(m, Field::kCsiAsContext);
  ViewNode &a = out.add_object("as_context");
  supports_requires(t, as, a);
  a.add_string("client_authentication_mech", hex_of(t, t.child(as, Field::kCsiClientAuthMech)));
  a.add(key_view("target_name", t, t.child(as, Field::kCsiTargetName)));

  guint32 sas = t.child(m, Field::kCsiSasContext);
  ViewNode &s = out.add_object("sas_context");
  supports_requires(t, sas, s);
  ViewNode &auths = s.add_array("privilege_authorities");
  for (guint32 x : children(t, t.child(sas, Field::kCsiAuthorities))) {
    if (t[x].field != Field::kCsiAuthority) continue;
    ViewNode &e = auths.add(ViewNode{});
    e.add_int("syntax", number(t, x, Field::kCsiSyntax));
    e.add_string("name", hex_of(t, t.child(x, Field::kCsiAuthorityName)));
  }
  ViewNode &naming = s.add_array("supported_naming_mechanisms");
  for (guint32 x : children(t, t.child(sas, Field::kCsiNamingMechs))) {
    if (t[x].field != Field::kCsiNamingMech) continue;
    ViewNode n;
    n.kind = ViewNode::kString;
    n.str = hex_of(t, x);
    naming.add(std::move(n));
  }
  s.add_int("supported_identity_types", number(t, sas, Field::kCsiIdentityTypes));
}

void csi_mechanisms(const Tree &t, guint32 data, ViewNode &out) {
  out.add_bool("stateful", t[t.child(data, Field::kCsiStateful)].value != 0);
  ViewNode &list = out.add_array("mechanisms");
  for (guint32 m : children(t, t.child(data, Field::kCsiMechanisms)))
    if (t[m].field == Field::kCsiMechanism) csi_mechanism(t, m, list.add(ViewNode{}));
}

bool has_remark(const Tree &t, guint32 n, Remark r) {
  for (const auto &d : t.diagnostics)
    if (d.node == n && d.remark == r) return true;
  return false;
}

}  // namespace

std::string escaped_text(const Tree &t, guint32 node) {
  const Node &n = t[node];
  return text_escape(t.value_octets(n), n.value_length ? n.value_length - 1 : 0);
}

std::string address_text(const std::string &escaped_host, guint16 port) {
  bool ipv6 = escaped_host.find(':') != std::string::npos;
  return (ipv6 ? "[" + escaped_host + "]" : escaped_host) + ":" + std::to_string(port);
}

ViewNode key_view(const std::string &name, const guint8 *data, gsize len) {
  ViewNode k;
  k.key = name;
  k.add_string("hex", hex_string(data, len));
  k.add_string("text", text_escape(data, len), true);
  return k;
}

ViewNode key_view(const std::string &name, const Tree &t, guint32 node) {
  return key_view(name, t.value_octets(t[node]), t[node].value_length);
}

ViewNode component_view(const Tree &t, guint32 c) {
  auto tag = guint32(t[c].value);
  ViewNode v;
  v.add_int("tag", tag);
  v.add_string("tag_name", component_tag_name(tag));
  guint32 data = t.child(c, Field::kComponentData);
  guint32 octets = data;
  if (data == kNoNode) {
    octets = t.child(c, Field::kComponentKey);
    if (octets != kNoNode) {
      v.add(key_view("object_key", t, octets));
    } else {
      octets = t.child(c, Field::kComponentRaw);
      if (has_remark(t, octets, Remark::kNotDecoded)) v.add_string("note", "contents do not parse; shown as hex");
    }
  } else if (tag == IOP_TAG_SSL_SEC_TRANS) {
    bool wide = t.child(data, Field::kSslSupportsWide) != kNoNode;
    v.add_int("target_supports", number(t, data, wide ? Field::kSslSupportsWide : Field::kSslSupports));
    v.add_int("target_requires", number(t, data, wide ? Field::kSslRequiresWide : Field::kSslRequires));
    v.add_int("port", number(t, data, wide ? Field::kSslPortPacked : Field::kSslPort));
  } else if (tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
    v.add_string("service", escaped_text(t, t.child(data, Field::kGenericSslService)), true);
  } else if (tag == IOP_TAG_CODE_SETS) {
    code_set_component(t, t.child(data, Field::kCodeSetsChar), v.add_object("char"));
    code_set_component(t, t.child(data, Field::kCodeSetsWchar), v.add_object("wchar"));
  } else if (tag == ior::wire::kTagOrbType) {
    v.add_string("orb_type", hex32(guint32(number(t, data, Field::kOrbType))));
  } else if (tag == ior::wire::kTagAlternateIiopAddress) {
    std::string host = escaped_text(t, t.child(data, Field::kAlternateHost));
    auto port = guint16(number(t, data, Field::kAlternatePort));
    v.add_string("host", host, true);
    v.add_int("port", port);
    v.add_string("address", address_text(host, port));
  } else if (tag == ior::wire::kTagPolicies) {
    policies(t, data, v);
  } else if (tag == ior::wire::kTagCsiSecMechList) {
    csi_mechanisms(t, data, v);
  }
  v.add_string("hex", hex_of(t, octets));
  return v;
}
