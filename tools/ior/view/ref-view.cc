#include "view/ref-view.h"

#include "common/text-escape.h"
#include "view/component-view.h"
#include "wire/names.h"

using ior::wire::Field;
using ior::wire::kNoNode;
using ior::wire::Tree;

namespace {

// The components as received, in wire order.
void add_components(ViewNode &out, const Tree &t, guint32 profile) {
  ViewNode &list = out.add_array("components");
  for (guint32 c : ior::wire::children(t, t.child(profile, Field::kComponents)))
    if (t[c].field == Field::kComponent) list.add(component_view(t, c));
}

void add_connection(ViewNode &out, CORBA_Object obj, const IOP_Profile_rec *p) {
  GIOP_VersionIndex version = GIOP_1_0;
  const char *proto = nullptr, *host = nullptr, *service = nullptr;
  gboolean ssl = FALSE;
  char portbuf[8];
  if (!IOP_profile_get_info(obj, p, &version, &proto, &host, &service, &ssl, portbuf)) return;
  ViewNode &c = out.add_object("connection");
  c.add_string("giop_version", version_text(version));
  c.add_string("protocol", text_escape(proto), true);
  c.add_string("host", text_escape(host), true);
  c.add_string("service", text_escape(service), true);
  c.add_bool("ssl", ssl);
}

void add_string(ViewNode &out, const char *key, const Tree &t, guint32 p, Field f) {
  out.add_string(key, escaped_text(t, t.child(p, f)), true);
}

std::string version_of(const Tree &t, guint32 p) {
  guint64 v = t[t.child(p, Field::kIiopVersion)].value;
  return std::to_string(v >> 8) + "." + std::to_string(v & 0xff);
}

ViewNode profile_view(const DecodedRef &ref, guint32 p, const IOP_Profile_rec *rec) {
  const Tree &t = ref.tree;
  auto tag = guint32(t[p].value);
  ViewNode v;
  v.add_int("tag", tag);
  v.add_string("tag_name", profile_tag_name(tag));
  char *dump = IOP_profile_dump(ref.obj, rec);
  v.add_string("dump", text_escape(dump));
  g_free(dump);
  if (tag == IOP_TAG_INTERNET_IOP) {
    v.add_string("iiop_version", version_of(t, p));
    std::string host = escaped_text(t, t.child(p, Field::kHost));
    auto port = guint16(t[t.child(p, Field::kPort)].value);
    v.add_string("host", host, true);
    v.add_int("port", port);
    v.add_string("address", address_text(host, port));
    v.add(key_view("object_key", t, t.child(p, Field::kObjectKey)));
    add_connection(v, ref.obj, rec);
    add_components(v, t, p);
  } else if (tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    add_components(v, t, p);
  } else if (tag == IOP_TAG_GENERIC_IOP) {
    v.add_string("iiop_version", version_of(t, p));
    add_string(v, "protocol_name", t, p, Field::kProtocolName);
    add_string(v, "host", t, p, Field::kHost);
    add_string(v, "service", t, p, Field::kService);
    add_connection(v, ref.obj, rec);
    add_components(v, t, p);
  } else if (tag == IOP_TAG_BRENK_SPECIFIC) {
    add_string(v, "socket_path", t, p, Field::kSocketPath);
    v.add_int("ip6_port", gint64(t[t.child(p, Field::kIp6Port)].value));
    v.add(key_view("object_key", t, t.child(p, Field::kObjectKey)));
    add_connection(v, ref.obj, rec);
  } else {
    guint32 raw = t.child(p, Field::kProfileRaw);
    v.add_string("hex", hex_string(t.value_octets(t[raw]), t[raw].value_length));
  }
  return v;
}

}  // namespace

const char *version_text(GIOP_VersionIndex v) {
  static const char *const kNames[] = {"1.0", "1.1", "1.2"};
  return v < GIOP_NUM_VERSIONS ? kNames[v] : "?";
}

ViewNode ref_view(const DecodedRef &ref) {
  ViewNode root;
  root.add_string("type_id", text_escape(ref.type_id.c_str()), true);
  root.add_string("byte_order", ref.little_endian ? "little" : "big");
  ViewNode &profiles = root.add_array("profiles");
  gsize i = 0;
  for (GSList *l = ref.obj->profile_list; l && i < ref.profiles.size(); l = l->next, i++)
    profiles.add(profile_view(ref, ref.profiles[i], static_cast<const IOP_Profile_rec *>(l->data)));
  return root;
}
