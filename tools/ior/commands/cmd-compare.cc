// ior compare: whether two references name the same object the way the
// ORB matches them, and where they first differ.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/load-one.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "view/component-view.h"
#include "view/ref-view.h"
#include "wire/names.h"

namespace {

// A profile as the module's writer writes it, with its reference's key.
std::string written(CORBA_Object obj, const IOP_Profile_rec *p) {
  SendBuffer *buf = giop_send_buffer_new();
  IOP_profile_marshal(obj, buf, p);
  GBytes *bytes = giop_send_buffer_to_bytes(buf);
  giop_send_buffer_free(buf);
  gsize n;
  auto *data = static_cast<const char *>(g_bytes_get_data(bytes, &n));
  std::string s(data, n);
  g_bytes_unref(bytes);
  return s;
}

bool same_string(const char *a, const char *b) { return strcmp(a ? a : "", b ? b : "") == 0; }

std::string show(const char *s) { return text_quoted(s); }

// A component as shown, less its octets when it was decoded: the same
// contents received in the other byte order are the same component. One
// that could not be decoded is compared by its octets.
std::string component_contents(const ior::wire::Tree &t, guint32 c) {
  ViewNode v = component_view(t, c);
  bool decoded = false;
  for (const ViewNode &f : v.items)
    if (f.key != "tag" && f.key != "tag_name" && f.key != "hex" && f.key != "note") decoded = true;
  if (decoded)
    std::erase_if(v.items, [](const ViewNode &f) { return f.key == "hex"; });
  GString *out = g_string_new(nullptr);
  view_render_text(out, v);
  std::string s(out->str, out->len);
  g_string_free(out, TRUE);
  return s;
}

// The first component in which profile i of the two references differs, as
// received.
std::vector<guint32> components_of(const DecodedRef &r, gsize i) {
  std::vector<guint32> out;
  const ior::wire::Tree &t = r.tree;
  for (guint32 c : ior::wire::children(t, t.child(r.profiles[i], ior::wire::Field::kComponents)))
    if (t[c].field == ior::wire::Field::kComponent) out.push_back(c);
  return out;
}

std::string component_difference(const DecodedRef &a, const DecodedRef &b, gsize i) {
  std::vector<guint32> ca = components_of(a, i), cb = components_of(b, i);
  if (ca.size() != cb.size())
    return "components differ (" + std::to_string(ca.size()) + " and " + std::to_string(cb.size()) + ")";
  for (gsize k = 0; k < ca.size(); k++)
    if (component_contents(a.tree, ca[k]) != component_contents(b.tree, cb[k]))
      return "component " + std::to_string(k) + " (" + component_tag_name(guint32(a.tree[ca[k]].value)) + ") differs";
  return "";
}

// The module matches generic profiles only when a reference holds a
// multiple-components profile.
bool has_multiple_components(GSList *profiles) {
  for (GSList *l = profiles; l; l = l->next)
    if (static_cast<const IOP_Profile_rec *>(l->data)->tag == IOP_TAG_MULTIPLE_COMPONENTS) return true;
  return false;
}

// The first field in which two profiles of one tag differ, for --strict;
// empty when every field agrees.
std::string strict_difference(const DecodedRef &a, const DecodedRef &b, gsize i, const IOP_Profile_rec *pa,
                              const IOP_Profile_rec *pb) {
  if (pa->tag == IOP_TAG_INTERNET_IOP) {
    auto *x = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(pa);
    auto *y = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(pb);
    if (x->iiop_version != y->iiop_version)
      return std::string("iiop_version ") + version_text(x->iiop_version) + " and " + version_text(y->iiop_version);
    if (!same_string(x->host, y->host)) return "host " + show(x->host) + " and " + show(y->host);
    if (x->port != y->port) return "port " + std::to_string(x->port) + " and " + std::to_string(y->port);
  } else if (pa->tag == IOP_TAG_GENERIC_IOP) {
    auto *x = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(pa);
    auto *y = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(pb);
    if (x->iiop_version != y->iiop_version)
      return std::string("iiop_version ") + version_text(x->iiop_version) + " and " + version_text(y->iiop_version);
    if (!same_string(x->protocol_name, y->protocol_name))
      return "protocol_name " + show(x->protocol_name) + " and " + show(y->protocol_name);
    if (!same_string(x->host, y->host)) return "host " + show(x->host) + " and " + show(y->host);
    if (!same_string(x->service, y->service)) return "service " + show(x->service) + " and " + show(y->service);
  } else if (pa->tag == IOP_TAG_BRENK_SPECIFIC) {
    auto *x = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(pa);
    auto *y = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(pb);
    if (!same_string(x->socket_path, y->socket_path))
      return "socket_path " + show(x->socket_path) + " and " + show(y->socket_path);
    if (x->ip6_port != y->ip6_port) return "ip6_port " + std::to_string(x->ip6_port) + " and " + std::to_string(y->ip6_port);
  }
  return component_difference(a, b, i);
}

struct Comparison {
  GString *out = g_string_new(nullptr);
  std::string first_difference;
  ~Comparison() { g_string_free(out, TRUE); }

  void line(const char *fmt, ...) G_GNUC_PRINTF(2, 3) {
    va_list ap;
    va_start(ap, fmt);
    g_string_append_vprintf(out, fmt, ap);
    va_end(ap);
    g_string_append_c(out, '\n');
  }
  void differ(const std::string &what) {
    if (first_difference.empty()) first_difference = what;
  }
};

guint32 hash_of(const IOP_Profile_rec *p) {
  guint32 h = 0;
  IOP_profile_hash(p, &h);
  return h;
}

void compare_profile(Comparison &c, const DecodedRef &a, const DecodedRef &b, gsize i, const IOP_Profile_rec *pa,
                     const IOP_Profile_rec *pb, bool strict) {
  std::string name = "profile " + std::to_string(i);
  if (pa->tag != pb->tag) {
    c.line("%s: differ: tag %u %s and tag %u %s", name.c_str(), pa->tag, profile_tag_name(pa->tag), pb->tag,
           profile_tag_name(pb->tag));
    c.differ(name + ": tags differ");
    return;
  }
  const char *tag_name = profile_tag_name(pa->tag);
  bool endpoint = pa->tag == IOP_TAG_INTERNET_IOP || pa->tag == IOP_TAG_GENERIC_IOP || pa->tag == IOP_TAG_BRENK_SPECIFIC;
  if (endpoint) {
    gboolean eq = IOP_profile_equal(a.obj, b.obj, pa, pb);
    std::string why;
    if (!eq && pa->tag == IOP_TAG_GENERIC_IOP && !has_multiple_components(a.obj->profile_list) &&
        !has_multiple_components(b.obj->profile_list))
      why = " (this module matches generic profiles only when a reference has a multiple-components profile)";
    c.line("%s: %s: %s by endpoint, hashes 0x%08x and 0x%08x%s", name.c_str(), tag_name, eq ? "equal" : "differ",
           hash_of(pa), hash_of(pb), why.c_str());
    if (!eq) {
      c.differ(name + " (" + tag_name + "): endpoints differ" + why);
      return;
    }
    if (strict) {
      std::string d = strict_difference(a, b, i, pa, pb);
      if (!d.empty()) {
        c.line("%s: %s: differ (strict): %s", name.c_str(), tag_name, d.c_str());
        c.differ(name + " (" + tag_name + "): " + d);
      }
    }
    return;
  }
  bool eq = written(a.obj, pa) == written(b.obj, pb);
  c.line("%s: %s: %s as written", name.c_str(), tag_name, eq ? "equal" : "differ");
  if (!eq) c.differ(name + " (" + tag_name + "): octets differ");
}

}  // namespace

int ior_cmd_compare(int argc, char **argv) {
  gboolean strict = FALSE;
  const GOptionEntry entries[] = {
      {"strict", 0, 0, G_OPTION_ARG_NONE, &strict, "Compare every field: versions and components too", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("A B - whether two references agree");
  g_option_context_set_summary(ctx,
                               "Decodes both references (each a reference, a file holding one, or -),\n"
                               "moves their keys out, and compares type id, key and the profiles pairwise\n"
                               "in wire order. IIOP, generic and vendor profiles are compared by endpoint,\n"
                               "as the ORB matches references (versions and components aside); the other\n"
                               "profiles by their octets as written. The first difference is named.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 equal, 1 different, 2 a bad input or usage (as cmp and diff).\n\n"
                                   "Examples:\n"
                                   "  ior compare before.ior after.ior\n"
                                   "  ior compare --strict IOR:0000... corbaloc:iiop:1.2@h:2809/key\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  if (!ior_options_parse(ctx, &argc, &argv)) {
    g_option_context_free(ctx);
    return IOR_EXIT_USAGE;
  }
  g_option_context_free(ctx);
  if (argc != 3) {
    ior::report_plain("compare takes two inputs, A and B ('ior compare --help')");
    return IOR_EXIT_USAGE;
  }

  DecodedRef a, b;
  std::string la, lb;
  if (!load_one(argv[1], &a, &la) || !load_one(argv[2], &b, &lb)) return IOR_EXIT_USAGE;

  Comparison c;
  if (a.type_id == b.type_id) {
    c.line("type_id: equal \"%s\"", text_escape(a.type_id.c_str()).c_str());
  } else {
    c.line("type_id: differ \"%s\" and \"%s\"", text_escape(a.type_id.c_str()).c_str(),
           text_escape(b.type_id.c_str()).c_str());
    c.differ("type ids differ");
  }

  // A reference without a key writes the empty key: the two compare alike.
  static const IOP_ObjectKey kNoKey = {0, 0, nullptr, FALSE};
  const IOP_ObjectKey *ka = a.obj->object_key ? a.obj->object_key : &kNoKey;
  const IOP_ObjectKey *kb = b.obj->object_key ? b.obj->object_key : &kNoKey;
  if (IOP_ObjectKey_equal(ka, kb)) {
    c.line("object_key: equal (%u octets, hash 0x%08x)", ka->_length, IOP_ObjectKey_hash(ka));
  } else {
    c.line("object_key: differ: %s and %s", hex_string(ka->_buffer, ka->_length).c_str(),
           hex_string(kb->_buffer, kb->_length).c_str());
    c.differ("object keys differ");
  }

  guint na = g_slist_length(a.obj->profile_list), nb = g_slist_length(b.obj->profile_list);
  if (na != nb) {
    c.line("profiles: differ: %u and %u", na, nb);
    c.differ("profile counts differ (" + std::to_string(na) + " and " + std::to_string(nb) + ")");
  } else {
    c.line("profiles: %u", na);
  }
  gsize i = 0;
  for (GSList *x = a.obj->profile_list, *y = b.obj->profile_list; x && y; x = x->next, y = y->next, i++)
    compare_profile(c, a, b, i, static_cast<const IOP_Profile_rec *>(x->data),
                    static_cast<const IOP_Profile_rec *>(y->data), strict);

  fputs(c.out->str, stdout);
  if (c.first_difference.empty()) {
    printf("equal\n");
    return IOR_EXIT_OK;
  }
  printf("differ: %s\n", c.first_difference.c_str());
  return IOR_EXIT_BAD_INPUT;
}
