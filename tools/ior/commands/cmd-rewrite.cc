// ior rewrite: a reference with every address moved to a new host.
#include <cstdio>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/line-fits.h"
#include "commands/load-one.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "input/address-args.h"
#include "ref/rewrite.h"
#include "view/ref-view.h"
#include "view/view-diff.h"

namespace {

// Moves the addresses of one reference to a new host and prints the result, or a diff with
// --dry-run. ior_cmd_rewrite lets the option parser fill an Options, and run checks those strings,
// loads the reference, rewrites its decoded tree and decodes the new octets again before anything
// is printed. That second decode is both the test that the result reads back and the right-hand
// side of the diff.
struct Options {
  // Strings allocated by the option parser and owned by this struct; null means that the option
  // was not given.
  char *host = nullptr, *port = nullptr, *ssl_port = nullptr;
  gboolean dry_run = FALSE;
  // g_free accepts null, so options that were not given need no check. The struct must not be
  // copied, or two destructors would free the same strings, which is why run takes it by
  // reference.
  ~Options() {
    g_free(host);
    g_free(port);
    g_free(ssl_port);
  }
};

// Does the work in order: usage checks, load, rewrite, read back, print. The options are checked
// before the input is opened, so a mistake in them is reported without reading anything.
int run(int argc, char **argv, const Options &o) {
  RewriteOptions opts;
  GError *error = nullptr;
  if (!o.host) {
    ior::report_plain("rewrite needs --host HOST");
    return IOR_EXIT_USAGE;
  }
  // The || chain stops at the first bad value, so error is set once. A port that was not given is
  // skipped and keeps the default in opts.
  if (!parse_host_arg(o.host, &opts.host, &error) || (o.port && !parse_port_arg(o.port, &opts.port, &error)) ||
      (o.ssl_port && !parse_port_arg(o.ssl_port, &opts.ssl_port, &error))) {
    ior::report_plain(error->message);
    g_error_free(error);
    return IOR_EXIT_USAGE;
  }
  if (argc > 2) {
    ior::report_plain("rewrite takes one INPUT");
    return IOR_EXIT_USAGE;
  }
  DecodedRef before;
  std::string label;
  if (!load_one(argc > 1 ? argv[1] : "-", &before, &label)) return IOR_EXIT_BAD_INPUT;
  // A nil reference loads without trouble but holds nothing to move, so it is turned away before
  // the rewrite.
  if (before.nil) {
    ior::report(ior::Grade::kError, label, "the nil reference has no address to rewrite");
    return IOR_EXIT_BAD_INPUT;
  }
  std::vector<RewriteNote> notes;
  GBytes *rewritten = ior_rewrite_tree(before.tree, opts, &error, &notes);
  // Reported before the result is checked, so the notes appear even when the rewrite fails. The
  // node in each one belongs to the tree from before, which is why the path is looked up there.
  for (const RewriteNote &n : notes) ior::report(ior::Grade::kNote, label, before.tree.path(n.node) + ": " + n.text);
  DecodedRef after;
  // Either step may fail and set error; after a failed rewrite the || skips the decode, so null is
  // not passed to it.
  if (!rewritten || !ior_decode_octets(rewritten, &after, &error)) {
    // The readers accepted the input, so a rewrite that does not read back
    // is the tool's own fault.
    ior::report_error(label, error);
    g_error_free(error);
    // Null when the rewrite itself failed, but held when only the decode did.
    if (rewritten) g_bytes_unref(rewritten);
    return IOR_EXIT_BAD_INPUT;
  }
  gsize len;
  auto *p = static_cast<const guint8 *>(g_bytes_get_data(rewritten, &len));
  // The limit concerns the printed IOR: line, 4 characters plus two per octet, so 300 octets need
  // 604. A dry run prints no such line and skips the check.
  if (!o.dry_run && !ior_line_fits(label, 4 + 2 * len, "the rewritten reference")) {
    g_bytes_unref(rewritten);
    return IOR_EXIT_BAD_INPUT;
  }
  if (o.dry_run) {
    GString *diff = g_string_new(nullptr);
    view_diff_render(diff, label, ref_view(before), label + " rewritten", ref_view(after));
    fputs(diff->str, stdout);
    g_string_free(diff, TRUE);
  } else {
    printf("IOR:%s\n", hex_string(p, len).c_str());
  }
  // p points into these bytes, so they are let go only after the hex has been printed.
  g_bytes_unref(rewritten);
  return IOR_EXIT_OK;
}

}  // namespace

// Parses the options into o and leaves everything else to run. The entries hold pointers to the
// fields of o, so o has to be in place before the parse, and its destructor frees the strings on
// return.
int ior_cmd_rewrite(int argc, char **argv) {
  Options o;
  const GOptionEntry entries[] = {
      {"host", 0, 0, G_OPTION_ARG_STRING, &o.host, "The new host: a name, an IPv4 or an IPv6 address", "HOST"},
      {"port", 0, 0, G_OPTION_ARG_STRING, &o.port, "The new port of every IIOP profile and alternate address",
       "PORT"},
      {"ssl-port", 0, 0, G_OPTION_ARG_STRING, &o.ssl_port, "The new port of every SSL component", "PORT"},
      {"dry-run", 0, 0, G_OPTION_ARG_NONE, &o.dry_run, "Show what would change, as a diff of the decode view",
       nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT] --host HOST - move a reference's addresses");
  g_option_context_set_summary(ctx,
                               "Changes every IIOP profile's host (and with --port its port, but an\n"
                               "SSL-only profile keeps port 0), every TAG_ALTERNATE_IIOP_ADDRESS (one\n"
                               "that would then repeat its profile's address is dropped, with a note), the\n"
                               "SSL components' port (--ssl-port) and the generic profiles' hosts; a\n"
                               "generic profile named IPv4 or IPv6 takes the family of a new host that is\n"
                               "an address, with a note. Everything else stays octet for octet: unknown\n"
                               "profiles and components, the code sets, the key, the order, the byte\n"
                               "order. Prints the new reference (IOR:...).");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 rewritten, 1 a bad input, 2 usage (a port outside\n"
                                   "1..65535, an empty or ill-formed host).\n\n"
                                   "Examples:\n"
                                   "  ior rewrite " IOR_EXAMPLE_REF " --host orb2.example\n"
                                   "  ior rewrite ref.ior --host 192.0.2.7 --port 2810 --ssl-port 2811 --dry-run\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, true);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else {
    status = run(argc, argv, o);
  }
  g_option_context_free(ctx);
  return status;
}
