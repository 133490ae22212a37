#include "view/ref-view.h"

#include "view/component-view.h"
#include "wire/names.h"
#include "common/text-escape.h"

namespace {

GSList *components_of(const IOP_Profile_rec *p) {
  if (p->tag == IOP_TAG_INTERNET_IOP) return reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p)->components;
  if (p->tag == IOP_TAG_GENERIC_IOP) return reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(p)->components;
  if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS)
    return reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(p)->components;
  return nullptr;
}

// The components as received, each next to the module's record for it.
void add_components(ViewNode &out, const IOP_Profile_rec *p, const RawProfile *raw) {
  ViewNode &list = out.add_array("components");
  if (!raw) return;
  GSList *recs = components_of(p);
  bool lined_up = g_slist_length(recs) == raw->components.size();
  for (const RawComponent &c : raw->components) {
    auto *rec = lined_up && recs ? static_cast<const IOP_Component_rec *>(recs->data) : nullptr;
    if (rec && rec->tag != c.tag) rec = nullptr;
    list.add(component_view(c, rec));
    if (recs) recs = recs->next;
  }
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

void add_key(ViewNode &out, const IOP_ObjectKey *key) {
  if (key)
    out.add(key_view("object_key", key->_buffer, key->_length));
  else
    out.add(key_view("object_key", nullptr, 0));
}

ViewNode profile_view(const DecodedRef &ref, gsize i, const IOP_Profile_rec *p) {
  const RawProfile *raw = i < ref.raw.size() && ref.raw[i].tag == p->tag ? &ref.raw[i] : nullptr;
  ViewNode v;
  v.add_int("tag", p->tag);
  v.add_string("tag_name", profile_tag_name(p->tag));
  char *dump = IOP_profile_dump(ref.obj, p);
  v.add_string("dump", text_escape(dump));
  g_free(dump);
  if (p->tag == IOP_TAG_INTERNET_IOP) {
    auto *iiop = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
    v.add_string("iiop_version", version_text(iiop->iiop_version));
    std::string host = text_escape(iiop->host);
    v.add_string("host", host, true);
    v.add_int("port", iiop->port);
    v.add_string("address", address_text(host, iiop->port));
    add_key(v, ref.profile_keys[i]);
    add_connection(v, ref.obj, p);
    add_components(v, p, raw);
  } else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    add_components(v, p, raw);
  } else if (p->tag == IOP_TAG_GENERIC_IOP) {
    auto *giop = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(p);
    v.add_string("iiop_version", version_text(giop->iiop_version));
    v.add_string("protocol_name", text_escape(giop->protocol_name), true);
    v.add_string("host", text_escape(giop->host), true);
    v.add_string("service", text_escape(giop->service), true);
    add_connection(v, ref.obj, p);
    add_components(v, p, raw);
  } else if (p->tag == IOP_TAG_BRENK_SPECIFIC) {
    auto *os = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(p);
    v.add_string("socket_path", text_escape(os->socket_path), true);
    v.add_int("ip6_port", os->ip6_port);
    add_key(v, ref.profile_keys[i]);
    add_connection(v, ref.obj, p);
  } else {
    auto *u = reinterpret_cast<const IOP_UnknownProfile_rec *>(p);
    v.add_string("hex", hex_string(u->profile_data._buffer, u->profile_data._length));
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
  for (GSList *l = ref.obj->profile_list; l; l = l->next, i++)
    profiles.add(profile_view(ref, i, static_cast<const IOP_Profile_rec *>(l->data)));
  return root;
}
