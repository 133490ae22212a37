#include "view/component-view.h"

#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"
#include "wire/names.h"
#include "common/text-escape.h"

namespace cdr = iop::cdr;

namespace {

constexpr guint32 kTagOrbType = 0;
constexpr guint32 kTagPolicies = 2;
constexpr guint32 kTagAlternateIiopAddress = 3;
constexpr guint32 kTagCsiSecMechList = 33;

// An octet sequence off the wire, released when it goes.
struct Octets {
  CORBA_sequence_CORBA_octet seq{};
  ~Octets() { g_free(seq._buffer); }
  bool read(RecvBuffer *b) { return cdr::get_raw_octets(b, &seq); }
  std::string hex() const { return hex_string(seq._buffer, seq._length); }
};

// Names a code set by its registry id.
ViewNode code_set(const std::string &key, guint32 id) {
  ViewNode n;
  n.key = key;
  n.add_string("code_set", hex32(id));
  const char *name = code_set_name(id);
  n.add_string("name", name ? name : "unknown");
  return n;
}

// CodeSetComponent: native code set, then the conversion code sets.
bool code_set_component(RecvBuffer *view, ViewNode &out) {
  guint32 native, count;
  if (!cdr::get_ulong(view, &native) || !cdr::get_ulong(view, &count) || !cdr::run_fits(view, guint64(count) * 4))
    return false;
  out.add(code_set("native", native));
  ViewNode &conv = out.add_array("conversion_code_sets");
  for (guint32 i = 0; i < count; i++) {
    guint32 id;
    if (!cdr::get_ulong(view, &id)) return false;
    conv.add(code_set("", id));
  }
  return true;
}

bool code_sets(RecvBuffer *view, ViewNode &out) {
  return code_set_component(view, out.add_object("char")) && code_set_component(view, out.add_object("wchar"));
}

bool orb_type(RecvBuffer *view, ViewNode &out) {
  guint32 id;
  if (!cdr::get_ulong(view, &id)) return false;
  out.add_string("orb_type", hex32(id));
  return true;
}

bool alternate_address(RecvBuffer *view, ViewNode &out) {
  char *host = cdr::get_string(view);
  if (!host) return false;
  iop::ScopeExit release([host] { g_free(host); });
  guint16 port;
  if (!cdr::get_ushort(view, &port)) return false;
  std::string h = text_escape(host);
  out.add_string("host", h, true);
  out.add_int("port", port);
  out.add_string("address", address_text(h, port));
  return true;
}

// sequence<PolicyValue>: each a policy type and its CDR octets.
bool policies(RecvBuffer *view, ViewNode &out) {
  guint32 count;
  if (!cdr::get_ulong(view, &count)) return false;
  ViewNode &list = out.add_array("policies");
  for (guint32 i = 0; i < count; i++) {
    guint32 type;
    Octets value;
    if (!cdr::get_ulong(view, &type) || !value.read(view)) return false;
    ViewNode &p = list.add(ViewNode{});
    p.add_int("policy_type", type);
    p.add_string("value", value.hex());
  }
  return true;
}

bool csi_mech(RecvBuffer *view, ViewNode &m) {
  guint16 requires_;
  guint32 transport_tag;
  Octets transport;
  if (!cdr::get_ushort(view, &requires_) || !cdr::get_ulong(view, &transport_tag) || !transport.read(view))
    return false;
  m.add_int("target_requires", requires_);
  ViewNode &t = m.add_object("transport_mech");
  t.add_int("tag", transport_tag);
  t.add_string("tag_name", component_tag_name(transport_tag));
  t.add_string("hex", transport.hex());

  guint16 as_supports, as_requires;
  Octets mech, target_name;
  if (!cdr::get_ushort(view, &as_supports) || !cdr::get_ushort(view, &as_requires) || !mech.read(view) ||
      !target_name.read(view))
    return false;
  ViewNode &as = m.add_object("as_context");
  as.add_int("target_supports", as_supports);
  as.add_int("target_requires", as_requires);
  as.add_string("client_authentication_mech", mech.hex());
  as.add(key_view("target_name", target_name.seq._buffer, target_name.seq._length));

  guint16 sas_supports, sas_requires;
  guint32 n_authorities;
  if (!cdr::get_ushort(view, &sas_supports) || !cdr::get_ushort(view, &sas_requires) ||
      !cdr::get_ulong(view, &n_authorities))
    return false;
  ViewNode &sas = m.add_object("sas_context");
  sas.add_int("target_supports", sas_supports);
  sas.add_int("target_requires", sas_requires);
  ViewNode &auths = sas.add_array("privilege_authorities");
  for (guint32 i = 0; i < n_authorities; i++) {
    guint32 syntax;
    Octets name;
    if (!cdr::get_ulong(view, &syntax) || !name.read(view)) return false;
    ViewNode &a = auths.add(ViewNode{});
    a.add_int("syntax", syntax);
    a.add_string("name", name.hex());
  }
  guint32 n_naming, identity_types;
  if (!cdr::get_ulong(view, &n_naming)) return false;
  ViewNode &naming = sas.add_array("supported_naming_mechanisms");
  for (guint32 i = 0; i < n_naming; i++) {
    Octets oid;
    if (!oid.read(view)) return false;
    ViewNode n;
    n.kind = ViewNode::kString;
    n.str = oid.hex();
    naming.add(std::move(n));
  }
  if (!cdr::get_ulong(view, &identity_types)) return false;
  sas.add_int("supported_identity_types", identity_types);
  return true;
}

// CompoundSecMechList: a boolean right behind the byte-order octet, then
// the mechanisms.
bool csi_sec_mech_list(RecvBuffer *view, ViewNode &out) {
  if (!cdr::fits(view, 1)) return false;
  out.add_bool("stateful", view->read_pos[0] != 0);
  cdr::align(view, 2);  // steps over the boolean, at offset 1
  guint32 count;
  if (!cdr::get_ulong(view, &count)) return false;
  ViewNode &mechs = out.add_array("mechanisms");
  for (guint32 i = 0; i < count; i++)
    if (!csi_mech(view, mechs.add(ViewNode{}))) return false;
  return true;
}

// Decodes an encapsulated component with one of the readers above; what
// does not parse is only noted: the reference is still valid.
void decode_encapsulated(const RawComponent &raw, bool (*reader)(RecvBuffer *, ViewNode &), ViewNode &out) {
  RecvBuffer *view = giop_recv_buffer_new_encapsulation(raw.data.data(), raw.data.size());
  ViewNode fields;
  bool ok = view && reader(view, fields);
  giop_recv_buffer_unuse(view);
  if (ok)
    for (ViewNode &f : fields.items) out.add(std::move(f));
  else
    out.add_string("note", "contents do not parse; shown as hex");
}

}  // namespace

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

ViewNode component_view(const RawComponent &raw, const IOP_Component_rec *rec) {
  ViewNode c;
  c.add_int("tag", raw.tag);
  c.add_string("tag_name", component_tag_name(raw.tag));
  if (raw.tag == IOP_TAG_SSL_SEC_TRANS && rec) {
    auto *ssl = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(rec);
    c.add_int("target_supports", ssl->target_supports);
    c.add_int("target_requires", ssl->target_requires);
    c.add_int("port", ssl->port);
  } else if (raw.tag == IOP_TAG_GENERIC_SSL_SEC_TRANS && rec) {
    auto *gssl = reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(rec);
    c.add_string("service", text_escape(gssl->service), true);
  } else if (raw.tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
    c.add(key_view("object_key", raw.data.data(), raw.data.size()));
  } else if (raw.tag == IOP_TAG_CODE_SETS) {
    decode_encapsulated(raw, code_sets, c);
  } else if (raw.tag == kTagOrbType) {
    decode_encapsulated(raw, orb_type, c);
  } else if (raw.tag == kTagAlternateIiopAddress) {
    decode_encapsulated(raw, alternate_address, c);
  } else if (raw.tag == kTagPolicies) {
    decode_encapsulated(raw, policies, c);
  } else if (raw.tag == kTagCsiSecMechList) {
    decode_encapsulated(raw, csi_sec_mech_list, c);
  }
  c.add_string("hex", hex_string(raw.data.data(), raw.data.size()));
  return c;
}
