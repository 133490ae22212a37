// ior decode: what is in a reference, as text or JSON Lines.
#include <cstdio>
#include <cstring>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "common/report.h"
#include "commands/each-ref.h"
#include "commands/line-fits.h"
#include "ref/decoded.h"
#include "view/brief-sink.h"
#include "view/json-error.h"
#include "view/json-sink.h"
#include "view/ref-view.h"
#include "view/text-sink.h"

namespace {

struct DecodeOptions {
  gboolean json = FALSE;
  gboolean rewrite = FALSE;
  gboolean brief = FALSE;
  gboolean module = FALSE;  // the ORB's own reading of each profile too (or --verbose)
  bool several = false;     // more than one INPUT given
};

// Decodes every reference of one input; FALSE when any of them, or the
// input itself, was bad.
bool decode_input(const char *arg, const DecodeOptions &opts, bool *first) {
  ior::OutBuffer out;
  // One writer of each kind for every reference: their stacks keep their
  // room.
  ior::view::JsonSink json(&out);
  ior::view::TextSink text_out(&out);
  return each_ref(arg, ior::wire::Detail::kSummary, [&](const InputStream &in, const std::string &label,
                                                        const DecodedRef &ref) {
    // Which input and line a reference came from, wherever there may be
    // more than one: several inputs, or a file or stdin.
    bool named = opts.several || !in.literal();
    out.clear();
    if (opts.rewrite) {
      // The writer keeps no code set values: what it writes instead is
      // said, whatever the verbosity.
      for (const RefNote &n : ior_ref_rewrite_changes(&ref))
        ior::report(ior::Grade::kNote, label, ref.tree.path(n.node) + ": " + n.text);
      char *s = ior_ref_rewrite(&ref);
      bool fits = ior_line_fits(label, strlen(s), "the reference written back");
      if (fits) out.append(s).push_back('\n');
      g_free(s);
      if (!fits) return false;
    } else if (opts.json) {
      json.begin();
      if (named) json.wire("input", label);
      // The JSON holds the ORB's reading always, where it always has.
      ior::view::emit_ref(ref, json, ior::view::Readings::kInPlace);
      json.number("schema", ior::view::kJsonSchema);
      json.end();
      out.push_back('\n');
    } else if (opts.brief) {
      if (named) out.append("input: ").append(label).push_back('\n');
      ior::view::BriefSink brief(&out);
      ior::view::emit_ref(ref, brief, ior::view::Readings::kNone);
    } else {
      if (!*first) out.push_back('\n');
      if (named) text_out.text("input", label);
      bool module = opts.module || ior::verbosity() == ior::Verbosity::kVerbose;
      ior::view::emit_ref(ref, text_out, module ? ior::view::Readings::kGrouped : ior::view::Readings::kNone);
    }
    *first = false;
    fwrite(out.data(), 1, out.size(), stdout);
    return true;
  }, [&](const std::string &label, const GError *error, const ior::wire::Tree *walk) {
    // The JSON has a line for every input: one refused is an error record.
    if (!opts.json) return;
    out.clear();
    ior::view::json_error_record(&out, label, error, walk);
    fwrite(out.data(), 1, out.size(), stdout);
  });
}

}  // namespace

int ior_cmd_decode(int argc, char **argv) {
  DecodeOptions opts;
  const GOptionEntry entries[] = {
      {"json", 0, 0, G_OPTION_ARG_NONE, &opts.json, "One JSON object per reference, one a line", nullptr},
      {"rewrite", 0, 0, G_OPTION_ARG_NONE, &opts.rewrite,
       "Print each reference as the iop-profiles writer writes it back (IOR:...); a note says what that "
       "changes of its code sets",
       nullptr},
      {"module", 0, 0, G_OPTION_ARG_NONE, &opts.module,
       "Each profile's orb_reading too: the description and connection info that the iop-profiles "
       "reader's records give (also with -v; the JSON holds them always)",
       nullptr},
      {"brief", 0, 0, G_OPTION_ARG_NONE, &opts.brief,
       "A line for the reference and one per profile: address, key, ORB type, code sets, SSL and TLS "
       "ports and what they require (text only)", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT…] - what is in an object reference");
  g_option_context_set_summary(ctx,
                               "An INPUT is a stringified reference (IOR:...), a corbaloc: URL, a\n"
                               "corbaname: URL (resolved through its naming service first, within\n"
                               "--timeout), a file of them one a line (blank lines and # comments\n"
                               "skipped), or - for standard input (the default). Prints the type id,\n"
                               "the byte order and every profile in wire order with its fields and\n"
                               "components, as the octets give them (\"nil\" for a nil reference; tags,\n"
                               "policy types and association options by the OMG registries' names).\n"
                               "Text off the wire is escaped: \\\\, \\\" between quotes, \\n, \\xNN (an octet\n"
                               "that is not UTF-8), \\u{XXXX}; an object key is shown octet by octet,\n"
                               "printable ASCII as it is and any other octet \\xNN.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every reference decoded, 1 a bad input (the others are\n"
                                   "still decoded), 2 usage (--brief with --json or --rewrite among it: the\n"
                                   "JSON holds every field, for a script to take what it needs; --module\n"
                                   "with --brief or --rewrite).\n\n"
                                   "Examples:\n"
                                   "  ior decode " IOR_EXAMPLE_REF "\n"
                                   "  ior decode corbaloc:iiop:1.2@orb.example:2809/NameService\n"
                                   "  ior decode --brief server.ior\n"
                                   "  ior decode --module server.ior\n"
                                   "  ior decode --json refs.txt | jq .profiles[0].host\n"
                                   "  grep -o 'IOR:[0-9a-fA-F]*' app.log | ior decode\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, true);
  int status = IOR_EXIT_OK;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else if (opts.module && (opts.brief || opts.rewrite)) {
    ior::report_plain(opts.brief ? "--module and --brief do not go together"
                                 : "--module and --rewrite do not go together");
    status = IOR_EXIT_USAGE;
  } else if (opts.json + opts.rewrite + opts.brief > 1) {
    // --brief leaves out what the JSON holds in full: a script takes what
    // it needs of --json.
    ior::report_plain(opts.brief ? (opts.json ? "--brief and --json do not go together"
                                              : "--brief and --rewrite do not go together")
                                 : "--json and --rewrite do not go together");
    status = IOR_EXIT_USAGE;
  } else {
    bool first = true;
    bool ok = true;
    if (argc < 2) {
      ok = decode_input("-", opts, &first);
    } else {
      opts.several = argc > 2;
      for (int i = 1; i < argc; i++) ok = decode_input(argv[i], opts, &first) && ok;
    }
    status = ok ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_option_context_free(ctx);
  return status;
}
