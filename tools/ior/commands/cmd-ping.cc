// ior ping: whether the object behind a reference answers.
#include <cstdio>

#include "commands/commands.h"
#include "common/report.h"
#include "commands/load-one.h"
#include "commands/ping-target.h"
#include "net/ping.h"
#include "view/ref-view.h"

namespace {


const char *status_name(guint32 s) {
  static const char *const kNames[] = {"UNKNOWN_OBJECT", "OBJECT_HERE", "OBJECT_FORWARD", "OBJECT_FORWARD_PERM",
                                       "LOC_SYSTEM_EXCEPTION", "LOC_NEEDS_ADDRESSING_MODE"};
  return s < G_N_ELEMENTS(kNames) ? kNames[s] : "unknown status";
}

int ping(const char *arg, double timeout) {
  DecodedRef ref;
  std::string label;
  if (!load_one(arg, &ref, &label)) return IOR_EXIT_BAD_INPUT;
  RefTarget rt;
  std::string why;
  if (!ref_target(ref, &rt, &why)) {
    ior::report(ior::Grade::kError, label, why);
    return IOR_EXIT_BAD_INPUT;
  }
  PingTarget t = rt.target();
  PingResult result{};
  GError *error = nullptr;
  if (!ior_ping(&t, timeout, &result, &error)) {
    ior::report_error(label, error);
    g_error_free(error);
    return IOR_EXIT_BAD_INPUT;
  }
  guint32 s = result.reply.status;
  const char *what = s == LOCATE_OBJECT_HERE                                          ? "object here"
                     : s == LOCATE_OBJECT_FORWARD || s == LOCATE_OBJECT_FORWARD_PERM ? "forwarded"
                     : s == LOCATE_UNKNOWN_OBJECT                                    ? "unknown object"
                                                                                     : "no answer";
  printf("%s: %s (%s) from %s, GIOP %s, round trip %.3f ms\n", label.c_str(), what, status_name(s), rt.where.c_str(),
         version_text(t.version), result.round_trip_ms);
  int status = s == LOCATE_OBJECT_HERE ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  if (result.reply.forward) {
    DecodedRef forward;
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

}  // namespace

int ior_cmd_ping(int argc, char **argv) {
  double timeout = 5;
  const GOptionEntry entries[] = {
      {"timeout", 0, 0, G_OPTION_ARG_DOUBLE, &timeout, "Seconds for connect and reply together (default 5)",
       "SECONDS"},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT] - whether the object behind a reference answers");
  g_option_context_set_summary(ctx,
                               "Connects to the first profile this ORB can connect through (TCP for IPv4\n"
                               "and IPv6, a UNIX-domain socket for a vendor profile with a path), sends one\n"
                               "GIOP LocateRequest for the reference's key in that profile's GIOP version\n"
                               "(a corbaloc: URL gives the version of its address) and reports the reply\n"
                               "and the round-trip time. One request, never retried, within the timeout.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 object here, or forwarded (the forward reference is\n"
                                   "decoded); 1 unknown object, a refused connection, a timeout, a reply that\n"
                                   "is not GIOP, or a bad input; 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior ping corbaloc:iiop:1.2@127.0.0.1:2809/NameService\n"
                                   "  ior ping --timeout 1 server.ior\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else if (!ior_timeout_ok(timeout)) {
    status = IOR_EXIT_USAGE;
  } else if (argc > 2) {
    ior::report_plain("ping takes one INPUT");
    status = IOR_EXIT_USAGE;
  } else {
    status = ping(argc > 1 ? argv[1] : "-", timeout);
  }
  g_option_context_free(ctx);
  return status;
}
