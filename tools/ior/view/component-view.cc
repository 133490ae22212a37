#include "view/component-view.h"

#include <charconv>
#include <cstring>

#include "common/number-text.h"
#include "common/text-escape.h"
#include "iop/iop-profiles.h"
#include "view/brief-sink.h"
#include "view/json-sink.h"
#include "view/text-sink.h"
#include "view/tree-sink.h"
#include "wire/names.h"
#include "wire/tags.h"

namespace ior::view {

using wire::children;
using wire::Field;
using wire::kNoNode;
using wire::Node;
using wire::Remark;
using wire::Tree;

namespace {

gint64 number(const Tree &t, guint32 parent, Field f) { return gint64(t[t.child(parent, f)].value); }

// A number node with the names its field's table gives its bits.
template <class Out>
void bits_of(Out &out, std::string_view key, const Tree &t, guint32 node) {
  auto v = guint32(t[node].value);
  BitNames names = bit_names(wire::field_info(t[node].field).names, v);
  out.bits(key, v, names.names, names.count);
}

// A number field of parent, the same.
template <class Out>
void bits(Out &out, std::string_view key, const Tree &t, guint32 parent, Field f) {
  bits_of(out, key, t, t.child(parent, f));
}

// A number field of parent with the name its table gives it.
template <class Out>
void named_number(Out &out, std::string_view key, std::string_view name_key, const Tree &t, guint32 parent,
                  Field f) {
  auto v = guint32(t[t.child(parent, f)].value);
  out.named_number(key, v, name_key, value_name(wire::field_info(f).names, v), "unknown");
}

// The note on octets that should have parsed, with where their decoding
// broke: the walk's detail is "PATH: REASON".
template <class Out>
void not_decoded_note(Out &out, const Tree &t, guint32 octets) {
  for (const auto &d : t.diagnostics) {
    if (d.node != octets || d.remark != Remark::kNotDecoded) continue;
    std::string_view detail = d.detail;
    gsize colon = detail.find(": ");
    if (colon == std::string_view::npos)
      out.not_parsed("", "", 0);
    else
      out.not_parsed(detail.substr(0, colon), detail.substr(colon + 2), d.offset);
    return;
  }
}

template <class Out>
void hex(Out &out, std::string_view key, const Tree &t, guint32 n) {
  out.hex(key, t.value_octets(t[n]), t[n].value_length);
}

// Octets inside parent that the walk decoded (as the node `decoded`,
// whose fields fields(node) writes) or kept (as `octets`, with a note
// where they should have parsed), then the octets in hex.
template <class Out, class Fields>
void fields_or_note(Out &out, std::string_view hex_key, const Tree &t, guint32 parent, Field decoded, Field octets,
                    Fields fields) {
  guint32 n = t.child(parent, decoded);
  if (n != kNoNode) {
    fields(n);
  } else {
    n = t.child(parent, octets);
    not_decoded_note(out, t, n);
  }
  hex(out, hex_key, t, n);
}

// A string field as the walk read it, without its NUL.
template <class Out>
void string(Out &out, std::string_view key, const Tree &t, guint32 n) {
  const Node &x = t[n];
  out.wire(key, t.value_octets(x), x.value_length ? x.value_length - 1 : 0);
}

// A code set by its registry id.
template <class Out>
void code_set(Out &out, std::string_view key, guint32 id) {
  if (key.empty())
    out.begin_element();
  else
    out.begin_object(key);
  out.text("code_set", ior::Hex32(id).view());
  const char *name = code_set_name(id);
  out.text("name", name ? name : "unknown");
  if (key.empty())
    out.end_element();
  else
    out.end_object();
}

// CodeSetComponent: native code set, then the conversion code sets.
template <class Out>
void code_set_component(Out &out, std::string_view key, const Tree &t, guint32 cs) {
  out.begin_object(key);
  code_set(out, "native", guint32(number(t, cs, Field::kNativeCodeSet)));
  guint32 list = t.child(cs, Field::kConversionCodeSets);
  out.begin_array("conversion_code_sets", "conversion_code_set", gsize(t[list].value));
  for (guint32 c : children(t, list))
    if (t[c].field == Field::kConversionCodeSet) code_set(out, "", guint32(t[c].value));
  out.end_array();
  out.end_object();
}

gsize elements(const Tree &t, guint32 list, Field f) {
  gsize n = 0;
  for (guint32 c : children(t, list)) n += t[c].field == f;
  return n;
}

// The fields of a decoded policy value, each under its name in the walk's
// table: numbers (a short as signed), with the name their table gives
// them in "<name>_name"; a boolean; the list of compressors.
template <class Out>
void policy_fields(Out &out, const Tree &t, guint32 parent) {
  for (guint32 c : children(t, parent)) {
    const Node &n = t[c];
    // The fields, not the encapsulation's length before them.
    if (n.role != wire::Role::kValue || n.field == Field::kEncapsLength) continue;
    const wire::FieldInfo &f = wire::field_info(n.field);
    gint64 v = wire::signed_short(n.field) ? gint64(gint16(guint16(n.value))) : gint64(n.value);
    if (f.kind == wire::Kind::kBoolean) {
      out.boolean(f.segment, n.value != 0);
    } else if (f.kind == wire::Kind::kSequence) {
      out.begin_array(f.segment, "compressor", elements(t, c, Field::kCompressor));
      for (guint32 e : children(t, c)) {
        if (t[e].field != Field::kCompressor) continue;
        out.begin_element();
        policy_fields(out, t, e);
        out.end_element();
      }
      out.end_array();
    } else if (f.names != wire::Names::kNone) {
      std::string name_key = std::string(f.segment) + "_name";
      out.named_number(f.segment, v, name_key, value_name(f.names, guint32(n.value)), "unknown");
    } else if (f.kind == wire::Kind::kUShort || f.kind == wire::Kind::kULong) {
      out.number(f.segment, v);
    }
  }
}

template <class Out>
void policies(Out &out, const Tree &t, guint32 data) {
  guint32 list = t.child(data, Field::kPolicies);
  out.begin_array("policies", "policy", elements(t, list, Field::kPolicy));
  for (guint32 p : children(t, list)) {
    if (t[p].field != Field::kPolicy) continue;
    out.begin_element();
    named_number(out, "policy_type", "policy_type_name", t, p, Field::kPolicyType);
    fields_or_note(out, "value", t, p, Field::kPolicyData, Field::kPolicyValue,
                   [&](guint32 value) { policy_fields(out, t, value); });
    out.end_element();
  }
  out.end_array();
}

template <class Out>
void supports_requires(Out &out, const Tree &t, guint32 ctx) {
  bits(out, "target_supports", t, ctx, Field::kCsiTargetSupports);
  bits(out, "target_requires", t, ctx, Field::kCsiTargetRequires);
}

// A host and port of parent, then the two as one address.
template <class Out>
void host_port(Out &out, std::string_view host_key, const Tree &t, guint32 parent, Field host_field, Field port_field) {
  guint32 host = t.child(parent, host_field);
  auto port = guint16(number(t, parent, port_field));
  string(out, host_key, t, host);
  out.number("port", port);
  std::string_view h(reinterpret_cast<const char *>(t.value_octets(t[host])), t[host].value_length - 1);
  out.wire("address", address_view(h, port), Sink::Style::kPlain);
}

// TLS_SEC_TRANS or SECIOP_SEC_TRANS: what the mechanism's transport
// supports and requires, and where it listens.
template <class Out>
void sec_trans(Out &out, const Tree &t, guint32 data) {
  supports_requires(out, t, data);
  guint32 oid = t.child(data, Field::kCsiMechOid);
  if (oid != kNoNode) {
    hex(out, "mech_oid", t, oid);
    guint32 name = t.child(data, Field::kCsiTargetName);
    emit_key("target_name", t.value_octets(t[name]), t[name].value_length, out);
  }
  guint32 list = t.child(data, Field::kCsiAddresses);
  out.begin_array("addresses", "address", elements(t, list, Field::kCsiAddress));
  for (guint32 a : children(t, list)) {
    if (t[a].field != Field::kCsiAddress) continue;
    out.begin_element();
    host_port(out, "host_name", t, a, Field::kCsiAddressHost, Field::kCsiAddressPort);
    out.end_element();
  }
  out.end_array();
}

// TAG_JAVA_CODEBASE: the codebase as it came, and each URL in it (one
// space or more between them).
template <class Out>
void codebase(Out &out, const Tree &t, guint32 data) {
  guint32 n = t.child(data, Field::kJavaCodebase);
  string(out, "codebase", t, n);
  std::string_view all(reinterpret_cast<const char *>(t.value_octets(t[n])), t[n].value_length - 1);
  auto each = [&](auto &&f) {
    for (gsize at = 0; at < all.size();) {
      gsize end = all.find(' ', at);
      if (end == std::string_view::npos) end = all.size();
      if (end > at) f(all.substr(at, end - at));
      at = end + 1;
    }
  };
  gsize count = 0;
  each([&](std::string_view) { count++; });
  out.begin_array("urls", "url", count);
  // A URL that is not UTF-8 is null in JSON: the codebase gives its octets.
  each([&](std::string_view url) { out.wire("", url); });
  out.end_array();
}

template <class Out>
void csi_mechanism(Out &out, const Tree &t, guint32 m) {
  out.begin_element();
  bits(out, "target_requires", t, m, Field::kCsiTargetRequires);
  guint32 transport = t.child(m, Field::kCsiTransportMech);
  out.begin_object("transport_mech");
  auto tag = guint32(number(t, transport, Field::kCsiTransportTag));
  out.number("tag", tag);
  out.text("tag_name", component_tag_name(tag));
  fields_or_note(out, "hex", t, transport, Field::kCsiTransportEncaps, Field::kCsiTransportData,
                 [&](guint32 data) { sec_trans(out, t, data); });
  out.end_object();

  guint32 as = t.child(m, Field::kCsiAsContext);
  out.begin_object("as_context");
  supports_requires(out, t, as);
  hex(out, "client_authentication_mech", t, t.child(as, Field::kCsiClientAuthMech));
  guint32 name = t.child(as, Field::kCsiTargetName);
  emit_key("target_name", t.value_octets(t[name]), t[name].value_length, out);
  out.end_object();

  guint32 sas = t.child(m, Field::kCsiSasContext);
  out.begin_object("sas_context");
  supports_requires(out, t, sas);
  guint32 auths = t.child(sas, Field::kCsiAuthorities);
  out.begin_array("privilege_authorities", "privilege_authority", elements(t, auths, Field::kCsiAuthority));
  for (guint32 x : children(t, auths)) {
    if (t[x].field != Field::kCsiAuthority) continue;
    out.begin_element();
    named_number(out, "syntax", "syntax_name", t, x, Field::kCsiSyntax);
    hex(out, "name", t, t.child(x, Field::kCsiAuthorityName));
    out.end_element();
  }
  out.end_array();
  guint32 naming = t.child(sas, Field::kCsiNamingMechs);
  out.begin_array("supported_naming_mechanisms", "supported_naming_mechanism",
                  elements(t, naming, Field::kCsiNamingMech));
  for (guint32 x : children(t, naming))
    if (t[x].field == Field::kCsiNamingMech) hex(out, "", t, x);
  out.end_array();
  bits(out, "supported_identity_types", t, sas, Field::kCsiIdentityTypes);
  out.end_object();
  out.end_element();
}

template <class Out>
void csi_mechanisms(Out &out, const Tree &t, guint32 data) {
  out.boolean("stateful", t[t.child(data, Field::kCsiStateful)].value != 0);
  guint32 list = t.child(data, Field::kCsiMechanisms);
  out.begin_array("mechanisms", "mechanism", elements(t, list, Field::kCsiMechanism));
  for (guint32 m : children(t, list))
    if (t[m].field == Field::kCsiMechanism) csi_mechanism(out, t, m);
  out.end_array();
}

// "host:port", with an IPv6 address in brackets, written at p, which has
// room for the host and kAddressExtra octets more; returns its end.
constexpr gsize kAddressExtra = 8;  // two brackets, ':' and five digits

char *address_write(char *p, std::string_view host, guint16 port) {
  bool ipv6 = host.find(':') != std::string_view::npos;
  if (ipv6) *p++ = '[';
  if (!host.empty()) memcpy(p, host.data(), host.size());
  p += host.size();
  if (ipv6) *p++ = ']';
  *p++ = ':';
  return std::to_chars(p, p + 5, port).ptr;
}

}  // namespace

std::string address_text(std::string_view host, guint16 port) {
  std::string s(host.size() + kAddressExtra, '\0');
  s.resize(gsize(address_write(s.data(), host, port) - s.data()));
  return s;
}

std::string_view address_view(std::string_view host, guint16 port) {
  // Written in place: there is one such value for most profiles.
  static thread_local std::string scratch;
  scratch.resize(host.size() + kAddressExtra);
  char *end = address_write(scratch.data(), host, port);
  return {scratch.data(), gsize(end - scratch.data())};
}

template <class Out>
void emit_key(std::string_view name, const guint8 *data, gsize len, Out &out) {
  out.begin_object(name);
  out.hex("hex", data, len);
  out.wire("text", data, len, Sink::Style::kKey);
  out.end_object();
}

template <class Out>
void emit_component(const Tree &t, guint32 c, Out &out) {
  auto tag = guint32(t[c].value);
  out.begin_tagged_element(tag, value_name(wire::Names::kComponentTags, tag));
  guint32 data = t.child(c, Field::kComponentData);
  guint32 octets = data;
  if (data == kNoNode) {
    octets = t.child(c, Field::kComponentKey);
    if (octets != kNoNode) {
      emit_key("object_key", t.value_octets(t[octets]), t[octets].value_length, out);
    } else {
      octets = t.child(c, Field::kComponentRaw);
      not_decoded_note(out, t, octets);
    }
  } else if (tag == IOP_TAG_SSL_SEC_TRANS) {
    bits_of(out, "target_supports", t, t.ssl_supports(data));
    bits_of(out, "target_requires", t, t.ssl_requires(data));
    out.number("port", gint64(t[t.ssl_port(data)].value));
  } else if (tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
    string(out, "service", t, t.child(data, Field::kGenericSslService));
  } else if (tag == IOP_TAG_CODE_SETS) {
    code_set_component(out, "char", t, t.child(data, Field::kCodeSetsChar));
    code_set_component(out, "wchar", t, t.child(data, Field::kCodeSetsWchar));
  } else if (tag == wire::kTagOrbType) {
    auto id = guint32(number(t, data, Field::kOrbType));
    const char *vendor = nullptr, *product = nullptr;
    orb_type_name(id, &vendor, &product);
    out.named("orb_type", ior::Hex32(id).view(), {{"orb_product", product}, {"orb_vendor", vendor}}, "unregistered");
  } else if (tag == wire::kTagAlternateIiopAddress) {
    host_port(out, "host", t, data, Field::kAlternateHost, Field::kAlternatePort);
  } else if (tag == wire::kTagPolicies) {
    policies(out, t, data);
  } else if (tag == wire::kTagOmniorbUnixTrans) {
    string(out, "host", t, t.child(data, Field::kUnixHost));
    string(out, "socket_path", t, t.child(data, Field::kUnixPath));
  } else if (tag == wire::kTagCsiSecMechList) {
    csi_mechanisms(out, t, data);
  } else if (tag == wire::kTagJavaCodebase) {
    codebase(out, t, data);
  }
  hex(out, "hex", t, octets);
  out.end_element();
}

// Written for each sink, its calls to the sink direct (and the text
// sink's lines put in place), and once for any other.
#define IOR_VIEW_COMPONENT_FOR(Out)                                                \
  template void emit_component(const Tree &, guint32, Out &);                     \
  template void emit_key(std::string_view, const guint8 *, gsize, Out &);
IOR_VIEW_COMPONENT_FOR(Sink)
IOR_VIEW_COMPONENT_FOR(TextSink)
IOR_VIEW_COMPONENT_FOR(JsonSink)
IOR_VIEW_COMPONENT_FOR(BriefSink)
IOR_VIEW_COMPONENT_FOR(TreeSink)
#undef IOR_VIEW_COMPONENT_FOR

}  // namespace ior::view
