// ior ping: whether the object behind a reference answers.
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "common/errors.h"
#include "common/report.h"
#include "commands/ping-target.h"
#include "commands/each-ref.h"
#include "net/naming-target.h"
#include "net/ping.h"
#include "view/ref-view.h"

namespace {

// A connection that did not come about, or an address of a kind refused:
// the next address may still answer.
bool try_next(const GError *e) {
  return e->domain == IOR_GIOP_ERROR && (e->code == IOR_GIOP_ERROR_CONNECTION || e->code == IOR_GIOP_ERROR_NO_ADDRESS ||
                                         e->code == IOR_GIOP_ERROR_REFUSED);
}

// "127.1:2809 (127.0.0.1)": the address as the reference writes it, and
// the numeric one connected to where they differ; for omniORB's socket,
// where the reference names it.
std::string connected_to(const RefTarget &a, const PingResult &r) {
  if (a.omniorb_socket) return a.where + " (TAG_OMNIORB_UNIX_TRANS at " + a.source + ")";
  if (a.protocol == "UNIX" || r.address.empty() || r.address == a.host) return a.where;
  return a.where + " (" + r.address + ")";
}

// refuse: the kinds of address (net/address-kind.h) not to connect to, for
// a reference a naming service handed out.
int ping(const std::string &label, const DecodedRef &ref, double timeout, guint refuse) {
  std::string why;
  std::vector<RefTarget> addrs = ref_targets(ref, &why);
  if (addrs.empty()) {
    ior::report(ior::Grade::kError, label, why);
    return IOR_EXIT_BAD_INPUT;
  }
  // One timeout for all the addresses of the reference, each address
  // (as it resolves) tried once.
  gint64 end_us = g_get_monotonic_time() + gint64(timeout * G_USEC_PER_SEC);
  std::unordered_set<std::string> tried;
  PingResult result{};
  const RefTarget *used = nullptr;
  // The error of the last address tried: a note once the next one is
  // tried, the error when none is.
  std::string last;
  for (gsize i = 0; i < addrs.size() && !used; i++) {
    const RefTarget &a = addrs[i];
    PingTarget t = a.target();
    t.tried = &tried;
    t.refuse = refuse;
    double left = double(end_us - g_get_monotonic_time()) / G_USEC_PER_SEC;
    GError *error = nullptr;
    if (left > 0 && ior_ping(&t, left, &result, &error)) {
      used = &a;
      break;
    }
    if (!error)
      g_set_error(&error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_TIMED_OUT, "no address answered within %.3g s", timeout);
    bool passed_over = g_error_matches(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_TRIED);
    bool next = passed_over || try_next(error);
    if (!passed_over) {
      if (!last.empty()) ior::report(ior::Grade::kNote, label, last + "; trying the next address");
      last = g_error_matches(error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_REFUSED) ? naming_refusal_text(error->message)
                                                                             : std::string(error->message);
    }
    g_error_free(error);
    if (!next) break;
  }
  if (!used) {
    ior::report(ior::Grade::kError, label, last);
    return IOR_EXIT_BAD_INPUT;
  }
  if (!last.empty()) ior::report(ior::Grade::kNote, label, last + "; trying the next address");
  guint32 s = result.reply.status;
  const char *what = s == LOCATE_OBJECT_HERE                                          ? "object here"
                     : s == LOCATE_OBJECT_FORWARD || s == LOCATE_OBJECT_FORWARD_PERM ? "forwarded"
                     : s == LOCATE_UNKNOWN_OBJECT                                    ? "unknown object"
                     : s == LOCATE_LOC_SYSTEM_EXCEPTION                               ? "system exception"
                                                                                     : "no answer";
  printf("%s: %s (%s) from %s, GIOP %s, round trip %.3f ms\n", label.c_str(), what, giop_locate_status_name(s),
         connected_to(*used, result).c_str(), version_text(used->version), result.round_trip_ms);
  if (!result.reply.exception.empty()) printf("exception: %s\n", result.reply.exception.c_str());
  int status = s == LOCATE_OBJECT_HERE ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  if (result.reply.forward) {
    DecodedRef forward;
    GError *error = nullptr;
    if (ior_decode_octets(result.reply.forward, &forward, &error)) {
      GString *out = g_string_new(nullptr);
      view_render_text(out, ref_view(forward));
      printf("forward reference:\n%s", out->str);
      g_string_free(out, TRUE);
      status = IOR_EXIT_OK;
    } else {
      ior::report(ior::Grade::kError, label, std::string("the forward reference: ") + error->message);
      g_error_free(error);
    }
    g_bytes_unref(result.reply.forward);
  }
  return status;
}

// Pings every reference of one input; FALSE when any of them, or the input
// itself, was bad or did not answer.
bool ping_input(const char *arg, double timeout) {
  return each_ref(arg, ior::wire::Detail::kFull, [timeout](const InputStream &in, const std::string &label,
                                                           const DecodedRef &ref) {
    // A reference a naming service handed out reaches no nearer than the service.
    guint refuse = in.named_by ? naming_refused_kinds(*in.named_by, naming_settings().allow_local) : 0;
    return ping(label, ref, timeout, refuse) == IOR_EXIT_OK;
  });
}

}  // namespace

int ior_cmd_ping(int argc, char **argv) {
  double timeout = 5;
  const GOptionEntry entries[] = {
      {"timeout", 0, 0, G_OPTION_ARG_DOUBLE, &timeout,
       "Seconds for each reference: its connects and its reply together (default 5)", "SECONDS"},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT…] - whether the object behind a reference answers");
  g_option_context_set_summary(ctx,
                               "For each reference, connects to its addresses in wire order (each profile\n"
                               "iop-profiles can connect through: TCP for IPv4 and IPv6, a UNIX-domain\n"
                               "socket for a vendor profile with a path; then, for an IIOP profile, the\n"
                               "socket omniORB names in TAG_OMNIORB_UNIX_TRANS and its alternate\n"
                               "addresses), going on to the next while one refuses the connection or does\n"
                               "not resolve. Port 0 is no TCP address. Each address is tried once per\n"
                               "reference, however many profiles name it or however it is spelled. To\n"
                               "the first that accepts it sends one GIOP LocateRequest for the key of the\n"
                               "profile the address came from, in that profile's GIOP version (a\n"
                               "corbaloc: URL gives the version of its address), and reports the reply,\n"
                               "the address (and the numeric address connected to, where it is written\n"
                               "otherwise) and the round-trip time; a system exception with its minor\n"
                               "code decoded. One request, never repeated, within the timeout. An INPUT\n"
                               "is as for 'ior decode'; with none, standard input is read.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every object here, or forwarded (the forward reference is\n"
                                   "decoded); 1 an unknown object, a system exception, no address that\n"
                                   "accepts, a timeout, a reply that is not GIOP (or comes in fragments, or\n"
                                   "answers another request), or a bad input; 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior ping corbaloc:iiop:1.2@127.0.0.1:2809/NameService\n"
                                   "  ior ping --timeout 1 server.ior other.ior\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, false);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else if (!ior_timeout_ok(timeout)) {
    status = IOR_EXIT_USAGE;
  } else {
    naming_settings().timeout = timeout;
    bool ok = true;
    if (argc < 2)
      ok = ping_input("-", timeout);
    else
      for (int i = 1; i < argc; i++) ok = ping_input(argv[i], timeout) && ok;
    status = ok ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_option_context_free(ctx);
  return status;
}
