#include "view/ref-view.h"

#include <charconv>
#include <cstring>

#include "common/address-family.h"
#include "common/number-text.h"
#include "common/text-escape.h"

#include "view/brief-sink.h"
#include "view/component-view.h"
#include "view/json-sink.h"
#include "view/text-sink.h"
#include "view/tree-sink.h"
#include "wire/names.h"

namespace ior::view {

using wire::Field;
using wire::Node;
using wire::Tree;

namespace {

template <class Out>
void components(Out &out, const Tree &t, guint32 list) {
  gsize n = 0;
  for (guint32 c : wire::children(t, list)) n += t[c].field == Field::kComponent;
  out.begin_array("components", "component", n);
  for (guint32 c : wire::children(t, list))
    if (t[c].field == Field::kComponent) emit_component(t, c, out);
  out.end_array();
}

// A string field as the walk read it, without its NUL.
std::string_view string_of(const Tree &t, guint32 n) {
  const Node &x = t[n];
  return {reinterpret_cast<const char *>(t.value_octets(x)), x.value_length ? x.value_length - 1 : 0};
}

// What the octets say where the connection info may say otherwise: the
// module names an IIOP profile's protocol IPv4 whatever its host, and
// gives SSL only to the profiles of its own SSL servers.
template <class Out>
void from_octets(Out &out, const Tree &t, const wire::ChildIndex &fields) {
  out.begin_object("from_octets");
  // The walk's strings end in their NUL and hold no other.
  int family = address_family(reinterpret_cast<const char *>(t.value_octets(t[fields[Field::kHost]])));
  out.text("address_family", family == 4 ? "IPv4" : family == 6 ? "IPv6" : "name");
  gint64 ssl_port = -1;
  std::string_view ssl_service;
  for (guint32 c : wire::children(t, fields[Field::kComponents])) {
    guint32 data = t[c].field == Field::kComponent ? t.child(c, Field::kComponentData) : wire::kNoNode;
    if (data == wire::kNoNode) continue;
    if (t[c].value == IOP_TAG_SSL_SEC_TRANS) {
      guint32 port = t.ssl_port(data);
      if (port != wire::kNoNode) ssl_port = gint64(t[port].value);
      break;
    }
    if (t[c].value == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
      ssl_service = string_of(t, t.child(data, Field::kGenericSslService));
      break;
    }
  }
  out.boolean("ssl_component", ssl_port >= 0 || !ssl_service.empty());
  if (ssl_port >= 0) out.number("ssl_port", ssl_port);
  if (!ssl_service.empty()) out.wire("ssl_service", ssl_service);
  out.end_object();
}

template <class Out>
void connection(Out &out, CORBA_Object obj, const IOP_Profile_rec *p, const Tree &t,
                const wire::ChildIndex &fields) {
  GIOP_VersionIndex version = GIOP_1_0;
  const char *proto = nullptr, *host = nullptr, *service = nullptr;
  gboolean ssl = FALSE;
  char portbuf[8];
  if (!IOP_profile_get_info(obj, p, &version, &proto, &host, &service, &ssl, portbuf)) return;
  out.begin_object("connection");
  out.text("giop_version", version_text(version));
  out.wire("protocol", proto ? proto : "");
  out.wire("host", host ? host : "");
  out.wire("service", service ? service : "");
  out.boolean("ssl", ssl);
  if (p->tag == IOP_TAG_INTERNET_IOP || p->tag == IOP_TAG_GENERIC_IOP) from_octets(out, t, fields);
  out.end_object();
}


template <class Out>
void string(Out &out, std::string_view key, const Tree &t, const wire::ChildIndex &fields, Field f) {
  out.wire(key, string_of(t, fields[f]));
}

template <class Out>
void key(Out &out, const Tree &t, const wire::ChildIndex &fields) {
  guint32 k = fields[Field::kObjectKey];
  emit_key("object_key", t.value_octets(t[k]), t[k].value_length, out);
}

template <class Out>
void version(Out &out, const Tree &t, const wire::ChildIndex &fields) {
  guint64 v = t[fields[Field::kIiopVersion]].value;
  char s[24];
  char *p = std::to_chars(s, s + 8, guint(v >> 8 & 0xff)).ptr;
  *p++ = '.';
  p = std::to_chars(p, s + sizeof s, guint(v & 0xff)).ptr;
  out.text("iiop_version", {s, gsize(p - s)});
}

// The module's one-line description of the profile.
template <class Out>
void description(Out &out, std::string_view key, const DecodedRef &ref, const IOP_Profile_rec *rec) {
  char *dump = IOP_profile_dump(ref.obj, rec);
  out.wire(key, dump, Sink::Style::kPlain);
  g_free(dump);
}

template <class Out>
void profile(Out &out, const DecodedRef &ref, guint32 p, const IOP_Profile_rec *rec, Readings readings) {
  const Tree &t = ref.tree;
  auto tag = guint32(t[p].value);
  out.begin_tagged_element(tag, value_name(wire::Names::kProfileTags, tag));
  const bool in_place = readings == Readings::kInPlace;
  if (in_place) description(out, "dump", ref, rec);
  const wire::ChildIndex fields(t, p);
  if (tag == IOP_TAG_INTERNET_IOP) {
    version(out, t, fields);
    std::string_view host = string_of(t, fields[Field::kHost]);
    auto port = guint16(t[fields[Field::kPort]].value);
    out.wire("host", host);
    out.number("port", port);
    out.wire("address", address_view(host, port), Sink::Style::kPlain);
    key(out, t, fields);
    if (in_place) connection(out, ref.obj, rec, t, fields);
    components(out, t, fields[Field::kComponents]);
  } else if (tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    components(out, t, fields[Field::kComponents]);
  } else if (tag == IOP_TAG_GENERIC_IOP) {
    version(out, t, fields);
    string(out, "protocol_name", t, fields, Field::kProtocolName);
    string(out, "host", t, fields, Field::kHost);
    string(out, "service", t, fields, Field::kService);
    if (in_place) connection(out, ref.obj, rec, t, fields);
    components(out, t, fields[Field::kComponents]);
  } else if (tag == IOP_TAG_BRENK_SPECIFIC) {
    string(out, "socket_path", t, fields, Field::kSocketPath);
    out.number("ip6_port", gint64(t[fields[Field::kIp6Port]].value));
    key(out, t, fields);
    if (in_place) connection(out, ref.obj, rec, t, fields);
  } else {
    guint32 raw = fields[Field::kProfileRaw];
    out.hex("hex", t.value_octets(t[raw]), t[raw].value_length);
  }
  if (readings == Readings::kGrouped) {
    out.begin_object("orb_reading");
    description(out, "description", ref, rec);
    if (tag == IOP_TAG_INTERNET_IOP || tag == IOP_TAG_GENERIC_IOP || tag == IOP_TAG_BRENK_SPECIFIC)
      connection(out, ref.obj, rec, t, fields);
    out.end_object();
  }
  out.end_element();
}

template <class Out>
void emit(const DecodedRef &ref, Out &out, Readings readings) {
  out.wire("type_id", ref.type_id);
  out.text("byte_order", ref.little_endian ? "little" : "big");
  // The readers take a type id that starts with a NUL for an empty one.
  if (ref.nil)
    out.flag("nil", ref.type_id.empty()
                        ? "a nil reference (an empty type id and no profiles)"
                        : "a nil reference (a type id whose first octet is a NUL, read as empty, and no profiles)");
  out.begin_array("profiles", "profile", ref.profiles.size());
  gsize i = 0;
  for (GSList *l = ref.obj->profile_list; l && i < ref.profiles.size(); l = l->next, i++)
    profile(out, ref, ref.profiles[i], static_cast<const IOP_Profile_rec *>(l->data), readings);
  out.end_array();
}

}  // namespace

void emit_ref(const DecodedRef &ref, Sink &out, Readings r) { emit(ref, out, r); }
void emit_ref(const DecodedRef &ref, TextSink &out, Readings r) { emit(ref, out, r); }
void emit_ref(const DecodedRef &ref, JsonSink &out, Readings r) { emit(ref, out, r); }
void emit_ref(const DecodedRef &ref, BriefSink &out, Readings r) { emit(ref, out, r); }
void emit_ref(const DecodedRef &ref, TreeSink &out, Readings r) { emit(ref, out, r); }

}  // namespace ior::view

const char *version_text(GIOP_VersionIndex v) {
  static const char *const kNames[] = {"1.0", "1.1", "1.2"};
  return v < GIOP_NUM_VERSIONS ? kNames[v] : "?";
}

ViewNode ref_view(const DecodedRef &ref, ior::view::Readings readings) {
  ViewNode root;
  ior::view::TreeSink sink(&root);
  ior::view::emit_ref(ref, sink, readings);
  return root;
}
