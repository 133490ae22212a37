// ior ping: whether the object behind a reference answers.
#include <cstdio>
#include <vector>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/naming-targets.h"
#include "common/errors.h"
#include "common/report.h"
#include "commands/ping-target.h"
#include "commands/each-ref.h"
#include "net/ping.h"
#include "view/ref-view.h"

namespace {

const char *status_name(guint32 s) {
  static const char *const kNames[] = {"UNKNOWN_OBJECT", "OBJECT_HERE", "OBJECT_FORWARD", "OBJECT_FORWARD_PERM",
                                       "LOC_SYSTEM_EXCEPTION", "LOC_NEEDS_ADDRESSING_MODE"};
  return s < G_N_ELEMENTS(kNames) ? kNames[s] : "unknown status";
}

// A connection that did not come about: the next address may still answer.
bool try_next(const GError *e) {
  return e->domain == IOR_GIOP_ERROR && (e->code == IOR_GIOP_ERROR_CONNECTION || e->code == IOR_GIOP_ERROR_NO_ADDRESS);
}

int ping(const std::string &label, const DecodedRef &ref, double timeout, std::optional<AddressScope> named_by) {
  std::string why;
  std::vector<RefTarget> addrs = ref_targets(ref, &why);
  // A reference a naming service handed out (a corbaname: input) reaches
  // no nearer than the service: each address pinned to one it allows.
  std::vector<NamingTarget> pinned;
  if (named_by && !naming_settings().allow_local) {
    ReachPolicy reach;
    reach.service = *named_by;
    gint64 by = g_get_monotonic_time() + gint64(timeout * G_USEC_PER_SEC);
    std::vector<RefTarget> kept;
    for (const RefTarget &a : addrs) {
      NamingTarget t = naming_target(a);
      std::string refused;
      if (!naming_target_pin(&t, reach, by, &refused)) {
        ior::report(ior::Grade::kNote, label, "not pinged: " + refused);
        continue;
      }
      kept.push_back(a);
      pinned.push_back(std::move(t));
    }
    if (kept.empty()) {
      ior::report(ior::Grade::kError, label, "no address the naming service's reference may lead to");
      return IOR_EXIT_BAD_INPUT;
    }
    addrs = std::move(kept);
  }
  if (addrs.empty()) {
    ior::report(ior::Grade::kError, label, why);
    return IOR_EXIT_BAD_INPUT;
  }
  // One timeout for all the addresses of the reference.
  gint64 end_us = g_get_monotonic_time() + gint64(timeout * G_USEC_PER_SEC);
  PingResult result{};
  const RefTarget *used = nullptr;
  for (gsize i = 0; i < addrs.size() && !used; i++) {
    const RefTarget &a = addrs[i];
    IOP_ObjectKey key;
    PingTarget t = pinned.empty() ? a.target() : pinned[i].ping(&key);
    double left = double(end_us - g_get_monotonic_time()) / G_USEC_PER_SEC;
    GError *error = nullptr;
    if (left > 0 && ior_ping(&t, left, &result, &error)) {
      used = &a;
      break;
    }
    if (!error)
      g_set_error(&error, IOR_GIOP_ERROR, IOR_GIOP_ERROR_TIMED_OUT, "no address answered within %.3g s", timeout);
    bool next = i + 1 < addrs.size() && try_next(error);
    if (next)
      ior::report(ior::Grade::kNote, label, std::string(error->message) + "; trying the next address");
    else
      ior::report_error(label, error);
    g_error_free(error);
    if (!next) return IOR_EXIT_BAD_INPUT;
  }
  guint32 s = result.reply.status;
  const char *what = s == LOCATE_OBJECT_HERE                                          ? "object here"
                     : s == LOCATE_OBJECT_FORWARD || s == LOCATE_OBJECT_FORWARD_PERM ? "forwarded"
                     : s == LOCATE_UNKNOWN_OBJECT                                    ? "unknown object"
                                                                                     : "no answer";
  printf("%s: %s (%s) from %s, GIOP %s, round trip %.3f ms\n", label.c_str(), what, status_name(s),
         used->where.c_str(), version_text(used->version), result.round_trip_ms);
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
    return ping(label, ref, timeout, in.named_by) == IOR_EXIT_OK;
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
                               "this module can connect through: TCP for IPv4 and IPv6, a UNIX-domain\n"
                               "socket for a vendor profile with a path; then the profile's alternate\n"
                               "addresses), going on to the next while one refuses the connection or does\n"
                               "not resolve. To the first that accepts it sends one GIOP LocateRequest for\n"
                               "the reference's key in that profile's GIOP version (a corbaloc: URL gives\n"
                               "the version of its address) and reports the reply and the round-trip time.\n"
                               "One request, never repeated, within the timeout. An INPUT is as for 'ior\n"
                               "decode'; with none, standard input is read.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every object here, or forwarded (the forward reference is\n"
                                   "decoded); 1 an unknown object, no address that accepts, a timeout, a\n"
                                   "reply that is not GIOP, or a bad input; 2 usage.\n\n"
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
