// ior compare: whether two references name the same object the way this
// module matches them, and the first field path at which they differ, as
// their decode views show it.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/load-one.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "view/ref-view.h"
#include "view/view-diff.h"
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

// The fields the module's endpoint equality looks at, by profile tag (the
// key aside: a reference's key is compared once, as harvested); --strict
// adds the version and the components.
std::vector<std::string_view> endpoint_fields(guint32 tag, bool strict) {
  std::vector<std::string_view> f;
  if (strict && tag != IOP_TAG_BRENK_SPECIFIC) f.push_back("iiop_version");
  // One at a time: g++ 12 at -O2 misreads an insert of a list here as
  // an overflow.
  auto add = [&f](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) f.push_back(n);
  };
  if (tag == IOP_TAG_INTERNET_IOP) add({"host", "port"});
  if (tag == IOP_TAG_GENERIC_IOP) add({"protocol_name", "host", "service"});
  if (tag == IOP_TAG_BRENK_SPECIFIC) add({"socket_path", "ip6_port"});
  if (strict && tag != IOP_TAG_BRENK_SPECIFIC) f.push_back("components");
  return f;
}

// A component shown with fields of its own, besides its octets.
bool decoded(const ViewNode &component) {
  for (const ViewNode &f : component.items)
    if (f.key != "tag" && f.key != "tag_name" && f.key != "hex" && f.key != "note") return true;
  return false;
}

// What a comparison of two profiles' views leaves out. At the profiles'
// own level, every member but `fields` (or with no fields, only the dump,
// which says the others again). Below, a key's hex (its text, escaped,
// tells the same octets apart) and, with `by_contents`, the octets of a
// decoded component: the same contents received in the other byte order
// are the same component.
ViewSkip skip_for(const ViewNode &pa, const ViewNode &pb, std::vector<std::string_view> fields, bool by_contents) {
  return [&pa, &pb, fields = std::move(fields), by_contents](const ViewNode &object, const ViewNode &m) {
    if (&object == &pa || &object == &pb) {
      if (fields.empty()) return m.key == "dump";
      return std::find(fields.begin(), fields.end(), m.key) == fields.end();
    }
    if (m.key != "hex") return false;
    return object.key == "object_key" || (by_contents && view_member(object, "tag") && decoded(object));
  };
}

std::string said(const ViewDifference &d) { return d.path + ": " + d.before + " \u2260 " + d.after; }

std::string profile_path(gsize i) { return "profiles[" + std::to_string(i) + "]"; }

// Where the two references' keys first differ in their views: a profile's
// key, or a component's (TAG_COMPLETE_OBJECT_KEY) of profiles at the same
// place.
std::string key_difference(const ViewNode &profiles_a, const ViewNode &profiles_b) {
  static const ViewSkip kKeyText = [](const ViewNode &, const ViewNode &m) { return m.key == "hex"; };
  ViewDifference d;
  auto keys_differ = [&](const ViewNode &x, const ViewNode &y, const std::string &path) {
    const ViewNode *kx = view_member(x, "object_key"), *ky = view_member(y, "object_key");
    return kx && ky && view_first_difference(*kx, *ky, path + ".object_key", kKeyText, &d);
  };
  for (gsize i = 0; i < MIN(profiles_a.items.size(), profiles_b.items.size()); i++) {
    const ViewNode &x = profiles_a.items[i], &y = profiles_b.items[i];
    if (keys_differ(x, y, profile_path(i))) return said(d);
    const ViewNode *cx = view_member(x, "components"), *cy = view_member(y, "components");
    if (!cx || !cy) continue;
    for (gsize k = 0; k < MIN(cx->items.size(), cy->items.size()); k++)
      if (keys_differ(cx->items[k], cy->items[k], profile_path(i) + ".components[" + std::to_string(k) + "]"))
        return said(d);
  }
  return "";
}

// The module matches generic profiles only when a reference holds a
// multiple-components profile.
bool has_multiple_components(GSList *profiles) {
  for (GSList *l = profiles; l; l = l->next)
    if (static_cast<const IOP_Profile_rec *>(l->data)->tag == IOP_TAG_MULTIPLE_COMPONENTS) return true;
  return false;
}

// Whether profile i came as the same octets in both references.
bool same_octets(const DecodedRef &a, const DecodedRef &b, gsize i) {
  const ior::wire::Node &x = a.tree[a.profiles[i]], &y = b.tree[b.profiles[i]];
  return x.length == y.length && memcmp(a.tree.octets + x.offset, b.tree.octets + y.offset, x.length) == 0;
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

// The two views of profile i, for naming where the profiles differ.
struct ProfileViews {
  const ViewNode &a, &b;
  gsize i;
  // The first difference that skip_for(fields, by_contents) lets through,
  // said as "PATH: A ≠ B", or "" for none.
  std::string difference(std::vector<std::string_view> fields, bool by_contents) const {
    ViewDifference d;
    if (!view_first_difference(a, b, profile_path(i), skip_for(a, b, std::move(fields), by_contents), &d)) return "";
    return said(d);
  }
};

void compare_profile(Comparison &c, const DecodedRef &a, const DecodedRef &b, const ProfileViews &v,
                     const IOP_Profile_rec *pa, const IOP_Profile_rec *pb, bool strict) {
  std::string name = "profile " + std::to_string(v.i);
  if (pa->tag != pb->tag) {
    c.line("%s: differ: tag %u %s and tag %u %s", name.c_str(), pa->tag, profile_tag_name(pa->tag), pb->tag,
           profile_tag_name(pb->tag));
    std::string d = v.difference({}, false);
    c.differ(d.empty() ? name + ": tags differ" : d);
    return;
  }
  const char *tag_name = profile_tag_name(pa->tag);
  std::string otherwise = name + " (" + tag_name + "): ";
  bool endpoint = pa->tag == IOP_TAG_INTERNET_IOP || pa->tag == IOP_TAG_GENERIC_IOP || pa->tag == IOP_TAG_BRENK_SPECIFIC;
  if (endpoint) {
    gboolean eq = IOP_profile_equal(a.obj, b.obj, pa, pb);
    std::string why;
    if (!eq && pa->tag == IOP_TAG_GENERIC_IOP && !has_multiple_components(a.obj->profile_list) &&
        !has_multiple_components(b.obj->profile_list))
      why = " (iop-profiles matches generic profiles only when a reference has a multiple-components profile)";
    c.line("%s: %s: %s by endpoint, hashes 0x%08x and 0x%08x%s", name.c_str(), tag_name, eq ? "equal" : "differ",
           hash_of(pa), hash_of(pb), why.c_str());
    if (!eq) {
      // The fields may all agree where the module still tells the
      // profiles apart: then its reason is what differs. Where that reason
      // is the module's rule, --strict still names the first field apart.
      std::string d = v.difference(endpoint_fields(pa->tag, strict && !why.empty()), true);
      if (!d.empty())
        c.differ(d);
      else if (why.empty())
        c.differ(otherwise + "endpoints differ");
      else
        c.differ(otherwise + (same_octets(a, b, v.i) ? "the same octets in both" : "every field agrees") +
                 ", but iop-profiles matches generic profiles only when a reference has a multiple-components "
                 "profile, and neither has one");
      return;
    }
    if (strict) {
      std::string d = v.difference(endpoint_fields(pa->tag, true), true);
      if (!d.empty()) {
        c.line("%s: %s: differ (strict): %s", name.c_str(), tag_name, d.c_str());
        c.differ(d);
      }
    }
    return;
  }
  bool eq = written(a.obj, pa) == written(b.obj, pb);
  c.line("%s: %s: %s as written", name.c_str(), tag_name, eq ? "equal" : "differ");
  if (eq) return;
  std::string d = v.difference({}, false);
  c.differ(d.empty() ? otherwise + "octets differ as written" : d);
}

}  // namespace

int ior_cmd_compare(int argc, char **argv) {
  gboolean strict = FALSE, ignore_type_id = FALSE;
  const GOptionEntry entries[] = {
      {"strict", 0, 0, G_OPTION_ARG_NONE, &strict, "Compare every field: versions and components too", nullptr},
      {"ignore-type-id", 0, 0, G_OPTION_ARG_NONE, &ignore_type_id,
       "Leave the type ids out (a corbaloc: URL gives a reference whose type id is empty)", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("A B - whether two references agree");
  g_option_context_set_summary(ctx,
                               "Decodes both references (each a reference, a file holding one, or -),\n"
                               "moves their keys out, and compares type id, key and the profiles pairwise\n"
                               "in wire order. IIOP, generic and vendor profiles are compared by endpoint,\n"
                               "as iop-profiles matches references (versions and components aside); the\n"
                               "other profiles by their octets as written. The last line names the first\n"
                               "difference by its field path, with the two values there:\n"
                               "  differ: profiles[0].host: \"a.example\" \u2260 \"b.example\"\n"
                               "Generic profiles match only beside a multiple-components profile: a\n"
                               "reference of generic profiles alone differs even from itself, and the last\n"
                               "line says so, and whether their octets are the same.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 equal, 1 different, 2 a bad input or usage (as cmp and diff).\n"
                                   "With -q nothing is printed but errors: the status alone answers.\n\n"
                                   "Examples:\n"
                                   "  ior compare before.ior after.ior\n"
                                   "  ior compare --strict --ignore-type-id " IOR_EXAMPLE_REF " corbaloc:iiop:1.2@orb.example:2809/echo\n"
                                   "  ior compare -q --ignore-type-id ref.ior \"$(ior corbaloc ref.ior)\" && echo same\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, true);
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
  // The connection info is compared too: it is how the ORB reaches them.
  ViewNode va = ref_view(a, ior::view::Readings::kInPlace), vb = ref_view(b, ior::view::Readings::kInPlace);
  const ViewNode &profiles_a = *view_member(va, "profiles"), &profiles_b = *view_member(vb, "profiles");

  Comparison c;
  if (ignore_type_id) {
    c.line("type_id: not compared (--ignore-type-id)");
  } else if (a.type_id == b.type_id) {
    c.line("type_id: equal %s", text_quoted(a.type_id).c_str());
  } else {
    c.line("type_id: differ %s and %s", text_quoted(a.type_id).c_str(), text_quoted(b.type_id).c_str());
    c.differ(said({"type_id", view_text_value(*view_member(va, "type_id")),
                   view_text_value(*view_member(vb, "type_id"))}));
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
    std::string d = key_difference(profiles_a, profiles_b);
    c.differ(d.empty() ? "object keys differ" : d);
  }

  guint na = g_slist_length(a.obj->profile_list), nb = g_slist_length(b.obj->profile_list);
  if (na != nb) {
    c.line("profiles: differ: %u and %u", na, nb);
    c.differ(said({"profiles", view_text_value(profiles_a), view_text_value(profiles_b)}));
  } else {
    c.line("profiles: %u", na);
  }
  gsize i = 0;
  for (GSList *x = a.obj->profile_list, *y = b.obj->profile_list; x && y; x = x->next, y = y->next, i++)
    compare_profile(c, a, b, {profiles_a.items[i], profiles_b.items[i], i},
                    static_cast<const IOP_Profile_rec *>(x->data), static_cast<const IOP_Profile_rec *>(y->data),
                    strict);

  bool equal = c.first_difference.empty();
  // -q: the exit status alone says it.
  if (ior::verbosity() != ior::Verbosity::kQuiet) {
    fputs(c.out->str, stdout);
    if (equal)
      printf("equal\n");
    else
      printf("differ: %s\n", c.first_difference.c_str());
  }
  return equal ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
}
