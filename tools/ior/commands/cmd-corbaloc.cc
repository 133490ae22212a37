// ior corbaloc: the URL form of a reference's IIOP endpoints.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "common/report.h"
#include "commands/each-ref.h"
#include "commands/line-fits.h"
#include "input/corbaloc.h"
#include "view/ref-view.h"
#include "wire/names.h"
#include "wire/tags.h"

namespace {

using ior::wire::Field;

std::string url_host(const char *host) {
  std::string h = host ? host : "";
  return h.find(':') != std::string::npos ? "[" + h + "]" : h;
}

// Host characters a URL can carry as they are; anything else would make a
// URL that reads back as something else.
bool url_safe_host(const char *host) {
  if (!host || !*host) return false;
  for (const char *p = host; *p; p++)
    if (!g_ascii_isalnum(*p) && *p != '-' && *p != '.' && *p != '_' && *p != ':') return false;
  return true;
}

std::string address(GIOP_VersionIndex v, const char *host, guint16 port) {
  return std::string("iiop:") + version_text(v) + "@" + url_host(host) + ":" + std::to_string(port);
}

// The alternate addresses of a profile that the walk could read.
void add_alternates(std::string *addrs, const ior::wire::Tree &t, guint32 profile, GIOP_VersionIndex v) {
  for (guint32 c : ior::wire::children(t, t.child(profile, Field::kComponents))) {
    guint32 data = t[c].value == ior::wire::kTagAlternateIiopAddress ? t.child(c, Field::kComponentData)
                                                                      : ior::wire::kNoNode;
    if (data == ior::wire::kNoNode) continue;
    std::string host = t.text(t.child(data, Field::kAlternateHost));
    auto port = guint16(t[t.child(data, Field::kAlternatePort)].value);
    if (!url_safe_host(host.c_str())) continue;
    if (!addrs->empty()) addrs->append(",");
    addrs->append(address(v, host.c_str(), port));
  }
}

// The port of the profile's SSL component, 0 when it has none.
guint16 ssl_port_of(const ior::wire::Tree &t, guint32 profile) {
  for (guint32 c : ior::wire::children(t, t.child(profile, Field::kComponents))) {
    if (t[c].field != Field::kComponent || t[c].value != IOP_TAG_SSL_SEC_TRANS) continue;
    guint32 port = t.ssl_port(t.child(c, Field::kComponentData));
    if (port != ior::wire::kNoNode && t[port].value) return guint16(t[port].value);
  }
  return 0;
}

// A note said of the first profile it holds for, the others counted: a
// reference of thousands of such profiles gets one line.
struct FirstOf {
  std::string first;
  gsize more = 0;
  void add(std::string text) {
    if (first.empty())
      first = std::move(text);
    else
      more++;
  }
  void report(const std::string &label) const {
    if (first.empty()) return;
    ior::report(ior::Grade::kNote, label,
                more ? first + " (the same for " + std::to_string(more) + " more profiles)" : first);
  }
};

// The addresses that share one object key, in wire order: one URL.
struct KeyUrl {
  std::string key;
  std::string addrs;
};

// The URLs of one decoded reference on stdout, one for each object key its
// IIOP profiles carry, in wire order: a URL names one key for all its
// addresses, so profiles of different keys cannot share one. FALSE, said on
// stderr, when it has none.
bool print_url(const std::string &label, const DecodedRef &ref) {
  const ior::wire::Tree &t = ref.tree;
  std::vector<KeyUrl> urls;
  std::unordered_map<std::string, gsize> url_of_key;
  std::string others, unreachable;
  FirstOf port_zero, ssl_left_out;
  gsize i = 0;
  for (GSList *l = ref.obj->profile_list; l; l = l->next, i++) {
    auto *p = static_cast<const IOP_Profile_rec *>(l->data);
    if (p->tag != IOP_TAG_INTERNET_IOP) {
      if (!others.empty()) others += ", ";
      others += profile_tag_name(p->tag);
      continue;
    }
    auto *iiop = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(p);
    if (!url_safe_host(iiop->host)) {
      ior::report(ior::Grade::kError, label, "profile " + std::to_string(i) + ": its host cannot be written in a URL");
      return false;
    }
    // The key the profile came with: the harvest kept only the first.
    const ior::wire::Node &k = t[t.child(ref.profiles[i], Field::kObjectKey)];
    std::string key(reinterpret_cast<const char *>(t.value_octets(k)), k.value_length);
    auto [at, added] = url_of_key.try_emplace(key, urls.size());
    if (added) urls.push_back({std::move(key), {}});
    std::string &addrs = urls[at->second].addrs;
    guint16 ssl = ssl_port_of(t, ref.profiles[i]);
    std::string profile = "profile " + std::to_string(i);
    // Port 0 reaches nothing: such a profile is reached through its SSL
    // component, which a corbaloc:iiop: address cannot carry.
    if (iiop->port == 0) {
      unreachable = profile + " has port 0: its only address is " +
                    (ssl ? "the SSL component's port, which an iiop: URL cannot carry"
                         : "none, since port 0 reaches nothing");
      port_zero.add(unreachable + ": left out of the URL");
    } else {
      if (!addrs.empty()) addrs += ",";
      addrs += address(iiop->iiop_version, iiop->host, iiop->port);
      if (ssl)
        ssl_left_out.add(profile + ": its SSL port " + std::to_string(ssl) +
                         " is left out of the URL, which an iiop: address cannot carry");
    }
    add_alternates(&addrs, t, ref.profiles[i], iiop->iiop_version);
  }
  std::erase_if(urls, [](const KeyUrl &u) { return u.addrs.empty(); });
  if (urls.empty()) {
    ior::report(ior::Grade::kError, label,
                unreachable.empty() ? "no IIOP profile, so no corbaloc: URL (profiles: " +
                                          (others.empty() ? std::string("none") : others) + ")"
                                    : unreachable + ", so no corbaloc: URL");
    return false;
  }
  port_zero.report(label);
  ssl_left_out.report(label);
  if (urls.size() > 1)
    ior::report(ior::Grade::kNote, label,
                "the IIOP profiles carry " + std::to_string(urls.size()) +
                    " different object keys: one URL for each, in wire order");
  bool fits = true;
  for (const KeyUrl &u : urls) {
    char *escaped = ior_corbaloc_escape_key(reinterpret_cast<const guint8 *>(u.key.data()), u.key.size());
    if (ior_line_fits(label, strlen("corbaloc:/") + u.addrs.size() + strlen(escaped), "the URL"))
      printf("corbaloc:%s/%s\n", u.addrs.c_str(), escaped);
    else
      fits = false;
    g_free(escaped);
  }
  return fits;
}

// One URL a line for every reference of one input; FALSE when any of them,
// or the input itself, was bad.
bool corbaloc_input(const char *arg) {
  return each_ref(arg, ior::wire::Detail::kFull,
                  [](const InputStream &, const std::string &label, const DecodedRef &ref) { return print_url(label, ref); });
}

}  // namespace

int ior_cmd_corbaloc(int argc, char **argv) {
  GOptionContext *ctx = g_option_context_new("[INPUT…] - the corbaloc: URL of a reference");
  g_option_context_set_summary(ctx,
                               "Prints corbaloc:iiop:VERSION@HOST:PORT,.../KEY for the IIOP profiles of\n"
                               "each reference, and the alternate addresses they carry, in wire order, one\n"
                               "URL a line; the key is escaped as URLs are (%xx). A URL names one key, so\n"
                               "profiles of different keys give one URL for each key, in wire order. SSL\n"
                               "ports cannot be written in an iiop: URL: a note says which are left out.\n"
                               "An INPUT is as for 'ior decode'; with none, standard input is read.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every URL printed, 1 a bad input or a reference with no\n"
                                   "IIOP profile (the others are still printed), 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior corbaloc " IOR_EXAMPLE_REF "\n"
                                   "  ior corbaloc server.ior\n");
  naming_options_add(ctx, true);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else {
    status = ior_each_input_arg(argc, argv, corbaloc_input) ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_option_context_free(ctx);
  return status;
}
