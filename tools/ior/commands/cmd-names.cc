// ior names: every binding of a naming service, and whether its object answers.
#include <cstdio>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/load-one.h"
#include "commands/naming-targets.h"
#include "commands/tls-options.h"
#include "common/report.h"
#include "input/corbaname.h"
#include "net/naming-sweep.h"
#include "view/names-view.h"

namespace {

// Sweeps a naming service from one input and prints what it holds, as a table with a summary or as
// JSON lines. The command function checks the numeric options, takes the TLS settings and passes
// both to names, which loads the reference, works out the addresses to call and hands them to
// naming_sweep. The sweep reports each binding through a callback, whose counters later feed the
// summary and the exit status. Table rows are kept until the sweep ends, while JSON lines are
// written as they come.
constexpr gint kMaxJobs = 256;
// In seconds, so one day or 86400; the check on --deadline accepts the limit itself.
constexpr double kMaxDeadline = 24 * 3600;

// Handles one input from URL to exit code. A corbaname: URL is split into a corbaloc: for load_one
// and a name for the sweep; any other input goes to load_one as it is, and name stays empty. A bad
// URL, a reference that does not load and one without an address to call each return before any
// sweep.
int names(const char *arg, const SweepOptions &o, const NamingTls &tls, bool json) {
  // A context inside the service is resolved by the sweep, from the
  // service's own reference.
  std::string corbaloc, label = arg;
  CosName name;
  // Points either at arg or into corbaloc, which is declared outside the if so that its buffer
  // outlives the block.
  const char *input = arg;
  if (ior_is_corbaname(arg)) {
    GError *error = nullptr;
    if (!corbaname_parse(arg, &corbaloc, &name, &error)) {
      ior::report_error(label, error);
      g_error_free(error);
      return IOR_EXIT_BAD_INPUT;
    }
    input = corbaloc.c_str();
  }
  DecodedRef root;
  if (!load_one(input, &root, &label)) return IOR_EXIT_BAD_INPUT;
  // A pointer comparison, not a text one: input differs from arg exactly when the URL was a
  // corbaname:.
  if (input != arg) label = arg;  // the URL as given, not the context's corbaloc:
  std::string why;
  std::vector<NamingTarget> at = naming_targets(root, &why, tls);
  if (at.empty()) {
    ior::report(ior::Grade::kError, label, why);
    return IOR_EXIT_BAD_INPUT;
  }
  std::vector<NamesRow> rows;
  ior::OutBuffer out;
  // Kept apart from rows because JSON mode stores no rows, yet the exit status needs the count of
  // answering bindings in both modes.
  gsize answering = 0, findings = 0, not_pinged = 0, not_reached = 0;
  // The references the service hands out reach secure addresses as the
  // user's own does.
  auto targets = [&tls](GBytes *octets, std::string *why) { return naming_tls_targets_of(octets, why, tls); };
  // The callback captures the locals by reference, so it may write to rows, out and the counters
  // as long as names has not returned.
  SweepEnd end = naming_sweep(at, name, o, targets, [&](const SweepBinding &b) {
    // The comparisons below add 1 or 0. A binding that was not pinged or not reached is counted
    // here as well as in the total, so the summary can name it separately.
    answering += b.answers();
    not_pinged += b.answer == SweepBinding::kNotPinged;
    not_reached += b.answer == SweepBinding::kNotReached;
    if (json) {
      // A line as each binding ends: what it holds is let go at once.
      bool found;
      // One buffer serves all the JSON lines; without the clear, each write would repeat the lines
      // before it.
      out.clear();
      names_json_line(b, &out, &found);
      findings += found;
      fwrite(out.data(), 1, out.size(), stdout);
    } else {
      rows.push_back(names_row(b));
      findings += rows.back().findings;
    }
  });
  // A sweep that found nothing and failed prints no table, only its errors. One that found nothing
  // without an error still prints its \"0 bound\" summary, so an empty service can be told from a
  // failed one.
  if (!json && (end.bindings || end.errors.empty())) {
    names_table(rows, &out);
    fwrite(out.data(), 1, out.size(), stdout);
    // Dead is whatever did not answer: with 10 bindings and 7 answering it prints 3 dead. If 2 of
    // those were not pinged, the line goes on with \"2 not pinged\", which is a part of the 3 and
    // not an addition to them.
    printf("%zu bound, %zu answering, %zu dead, %zu with findings", end.bindings, answering, end.bindings - answering,
           findings);
    // Among the dead, those the tool did not ask.
    if (not_pinged) printf(", %zu not pinged", not_pinged);
    if (not_reached) printf(", %zu not reached", not_reached);
    putchar('\n');
  }
  // Pushes out the buffered table or JSON before the notes and errors are reported, so that they
  // follow the results.
  fflush(stdout);
  for (const std::string &n : end.notes) ior::report(ior::Grade::kNote, label, n);
  for (const std::string &e : end.errors) ior::report(ior::Grade::kError, label, e);
  if (end.capped)
    ior::report(ior::Grade::kError, label,
                "stopped at --max " + std::to_string(o.max_bindings) + " bindings; the service holds more");
  // All three conditions must hold. 5 of 5 answering is still a failure when the sweep was capped
  // or has an error, while an empty service with no error passes, since 0 equals 0.
  return answering == end.bindings && end.errors.empty() && !end.capped ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
}

}  // namespace

// Parses and checks the options in one else-if chain, so the first problem found sets the status
// and nothing after it runs. The TLS settings are taken last, once all the cheaper checks have
// passed, and the sweep runs only inside that final branch.
int ior_cmd_names(int argc, char **argv) {
  double timeout = 5, deadline = 300;
  gint jobs = 8, max = 10000, depth = 8;
  gboolean json = FALSE;
  const GOptionEntry entries[] = {
      {"timeout", 0, 0, G_OPTION_ARG_DOUBLE, &timeout, "Seconds for each call's connect and reply (default 5)",
       "SECONDS"},
      {"deadline", 0, 0, G_OPTION_ARG_DOUBLE, &deadline,
       "Seconds for the whole sweep (default 300); calls not made by then are listed as not reached", "SECONDS"},
      {"jobs", 'j', 0, G_OPTION_ARG_INT, &jobs, "Calls at a time (default 8)", "N"},
      {"max", 0, 0, G_OPTION_ARG_INT, &max, "Stop after N bindings (default 10000)", "N"},
      {"depth", 0, 0, G_OPTION_ARG_INT, &depth, "List contexts at most N below the first (default 8)", "N"},
      {"json", 0, 0, G_OPTION_ARG_NONE, &json, "One JSON object per binding, one a line, as each ends", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT] - every binding of a naming service, and whether it answers");
  g_option_context_set_summary(ctx,
                               "INPUT names a naming context: a reference, corbaloc:iiop:HOST:PORT/NameService,\n"
                               "or corbaname:iiop:HOST:PORT#a/b.kind for a context inside the service. The\n"
                               "tool speaks GIOP itself, in the version of each profile it calls: list on\n"
                               "the context (next_n and destroy on the binding iterator it may return),\n"
                               "resolve for each binding, recursively into nested contexts (each listed\n"
                               "once: naming graphs may hold cycles), and one LocateRequest to each\n"
                               "object, as ping. A secure address (an SSL component's port, a CSIv2 TLS\n"
                               "address) is called over TLS and verified as ping verifies it (--tls,\n"
                               "--cafile, --insecure, --cert, --key). One line per binding, sorted by\n"
                               "name: its name, the answer and round trip, the address called (where no\n"
                               "call went, the first it would go to: an SSL-only object's secure one),\n"
                               "check's findings and the type id, each cut at 60 characters (the detail\n"
                               "at 240) with \"...\"; then a summary. Progress goes to standard error\n"
                               "when it is a terminal.\n\n"
                               "References the service hands out are its to choose: one that names a UNIX\n"
                               "socket, or a loopback or link-local address while the service itself is\n"
                               "farther away, is not connected to (\"not pinged\", and why) unless\n"
                               "--allow-local is given. Every call ends within --timeout, the sweep within\n"
                               "--deadline; an address that times out 3 calls in a row is given up, and\n"
                               "the bindings it leaves are \"not reached\".");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every bound object answers; 1 some do not, a context does\n"
                                   "not list, the service holds more than --max, a call not made, or a bad\n"
                                   "input; 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior names corbaloc:iiop:127.0.0.1:2809/NameService\n"
                                   "  ior names --json --jobs 32 corbaname:iiop:ns.example:2809#apps\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, false);
  TlsArgs tls_args;
  tls_args.add_to(ctx);
  NamingTls tls;
  // Has no starting value: the usage branches assign it, the last branch gets it from names, and
  // take receives its address for the case where it returns false.
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else if (!ior_timeout_ok(timeout)) {
    // Written as a negated range so that NaN is refused too: both comparisons are false for it,
    // and the negation makes the branch run.
    status = IOR_EXIT_USAGE;
  } else if (!(deadline > 0 && deadline <= kMaxDeadline)) {
    ior::report_plainf("--deadline must be more than 0 and at most %g seconds", kMaxDeadline);
    status = IOR_EXIT_USAGE;
  } else if (jobs < 1 || jobs > kMaxJobs) {
    ior::report_plainf("--jobs must be 1 to %d", kMaxJobs);
    // These lower bounds, with the one on jobs, also keep negative values away from the guint
    // casts below, where -1 would become a huge count. A depth of 0 is allowed.
    status = IOR_EXIT_USAGE;
  } else if (max < 1 || depth < 0) {
    ior::report_plain("--max must be at least 1, --depth at least 0");
    // argv[0] is still counted, so one INPUT makes argc 2.
    status = IOR_EXIT_USAGE;
  } else if (argc > 2) {
    ior::report_plain("names takes one INPUT");
    status = IOR_EXIT_USAGE;
  } else if (tls_args.take(&tls.mode, &tls.client, &status)) {
    SweepOptions o;
    o.timeout = timeout;
    o.deadline = deadline;
    o.jobs = guint(jobs);
    o.max_bindings = guint(max);
    o.max_depth = guint(depth);
    o.allow_local = naming_settings().allow_local;
    // With no INPUT the name \"-\" is passed on. The sweep options and tls are lent by reference,
    // so the client is freed only after names has returned.
    status = names(argc > 1 ? argv[1] : "-", o, tls, json);
    tls_client_free(tls.client);
  }
  g_option_context_free(ctx);
  return status;
}
