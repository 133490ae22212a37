// ior corbaloc: the URL form of a reference's IIOP endpoints.
#include <cstdio>
#include <string>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "common/report.h"
#include "commands/each-ref.h"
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

// Whether the profile carries an SSL component with a port.
bool ssl_port_of(const ior::wire::Tree &t, guint32 profile) {
  for (guint32 c : ior::wire::children(t, t.child(profile, Field::kComponents))) {
    if (t[c].field != Field::kComponent || t[c].value != IOP_TAG_SSL_SEC_TRANS) continue;
    guint32 port = t.ssl_port(t.child(c, Field::kComponentData));
    if (port != ior::wire::kNoNode && t[port].value) return true;
  }
  return false;
}

// The URL of one decoded reference on stdout; FALSE, said on stderr, when
// it has none.
bool print_url(const std::string &label, const DecodedRef &ref) {
  std::string addrs, others, unreachable;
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
    // Port 0 reaches nothing: such a profile is reached through its SSL
    // component, which a corbaloc:iiop: address cannot carry.
    if (iiop->port == 0) {
      unreachable = "profile " + std::to_string(i) + " has port 0: its only address is " +
                    (ssl_port_of(ref.tree, ref.profiles[i]) ? "the SSL component's port, which an iiop: URL cannot carry"
                                                             : "none, since port 0 reaches nothing");
    } else {
      if (!addrs.empty()) addrs += ",";
      addrs += address(iiop->iiop_version, iiop->host, iiop->port);
    }
    add_alternates(&addrs, ref.tree, ref.profiles[i], iiop->iiop_version);
  }
  if (addrs.empty()) {
    ior::report(ior::Grade::kError, label,
                unreachable.empty() ? "no IIOP profile, so no corbaloc: URL (profiles: " +
                                          (others.empty() ? std::string("none") : others) + ")"
                                    : unreachable + ", so no corbaloc: URL");
    return false;
  }
  if (!unreachable.empty()) ior::report(ior::Grade::kNote, label, unreachable + ": left out of the URL");
  const IOP_ObjectKey *key = ref.obj->object_key;
  char *escaped = ior_corbaloc_escape_key(key ? key->_buffer : nullptr, key ? key->_length : 0);
  printf("corbaloc:%s/%s\n", addrs.c_str(), escaped);
  g_free(escaped);
  return true;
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
                               "URL a line; the key is escaped as URLs are (%xx). An INPUT is as for 'ior\n"
                               "decode'; with none, standard input is read.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every URL printed, 1 a bad input or a reference with no\n"
                                   "IIOP profile (the others are still printed), 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior corbaloc IOR:000000000000000d49444c3a4563686f3a312e30...\n"
                                   "  ior corbaloc examples/omniorb-echo.ior\n");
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
