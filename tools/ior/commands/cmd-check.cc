// ior check: findings in references, by field path and grade.
#include <cstdio>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/each-ref.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "ref/check.h"
#include "view/findings-view.h"
#include "view/json-error.h"
#include "view/json-sink.h"

namespace {

// Tallies for a whole run, added to by each input and read once at the end for the summary line
// and the exit status. refs counts only references that reached the checker, so a refused line
// raises errors but not refs.
struct Counts {
  guint errors = 0, warnings = 0, notes = 0, refs = 0;
  // Set when an input fails without a refused line to blame. It turns the exit status bad without
  // adding to the error count shown.
  bool bad_input = false;
};

// The findings of one reference (no octets for a line that is not one,
// shown as text). Text: a line each, "LABEL: GRADE: PATH: MESSAGE" (no PATH for
// the reference as a whole). JSON: one object for the reference, its
// findings in an array.
void print(const std::string &label, GBytes *octets, const std::vector<Finding> &findings, bool json) {
  // A buffer kept from one reference to the next.
  static ior::OutBuffer out;
  // The buffer is static and still holds the previous reference's output, which would be printed
  // again without this.
  out.clear();
  if (json) {
    ior::view::JsonSink sink(&out);
    sink.begin();
    sink.wire("input", label);
    // Without octets the object has no "reference" member at all, rather than an empty one.
    if (octets) {
      gsize len;
      auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
      sink.text("reference", ior_string(data, len));
    }
    ior::view::emit_findings(findings, sink);
    sink.number("schema", ior::view::kJsonSchema);
    sink.end();
    out.push_back('\n');
  } else {
    // A reference without findings prints nothing as text, while the JSON branch still gives an
    // object for it.
    for (const Finding &f : findings) {
      out.append(label).append(": ").append(finding_grade_name(f.grade)).append(": ");
      if (!f.path.empty()) out.append(f.path).append(": ");
      out.append(f.message).push_back('\n');
    }
  }
  // Written by size, not as a C string, so a NUL octet in the buffer would not cut the output
  // short.
  fwrite(out.data(), 1, out.size(), stdout);
}

// Adds one reference's findings to the run's tallies. The conditional picks the counter itself and
// the ++ applies to it, so all three must keep the same type. A grade that is neither error nor
// warning counts as a note: one error and two warnings add 1, 2 and 0.
void count(const std::vector<Finding> &findings, Counts *counts) {
  for (const Finding &f : findings)
    (f.grade == Finding::kError ? counts->errors : f.grade == Finding::kWarning ? counts->warnings : counts->notes)++;
}

// Runs one input argument through each_input, which hands back references to the first callback
// and refusals to the second. Both share the findings vector, and the counts and the CheckRun come
// from the caller, so they carry over from one argument to the next.
void check_input(const char *arg, bool json, Counts *counts, CheckRun *run) {
  std::vector<Finding> findings;
  bool refused_any = false;
  bool ok = each_input(
      arg,
      [&](const InputStream &, const std::string &label, GBytes *octets) {
        counts->refs++;
        // Has to come before print and count, which both read the findings it fills in.
        run->check(octets, &findings);
        print(label, octets, findings, json);
        count(findings, counts);
        // True even when the findings hold errors: those reach the exit status through the counts,
        // not through each_input's result.
        return true;
      },
      [&](const std::string &label, const GError *error) {
        // Counted here for both output forms, because count() is not called for a refusal; calling
        // it on the finding built below would count the same line twice.
        counts->errors++;
        refused_any = true;
        if (json) {
          // An error record in the JSON, and the message on stderr.
          static ior::OutBuffer record;
          record.clear();
          ior::view::json_error_record(&record, label, error);
          fwrite(record.data(), 1, record.size(), stdout);
          ior::report_error(label, error);
          return;
        }
        // Not a reference at all: reported as an error finding, like a
        // reference the readers reject.
        findings.assign(1, {Finding::kError, "", error->message});
        // The JSON form has already returned above, so this is text only, and the null octets are
        // never looked at.
        print(label, nullptr, findings, false);
      });
  // Besides the lines refused, only an input without a reference is bad.
  if (!ok && !refused_any) counts->bad_input = true;
}

}  // namespace

int ior_cmd_check(int argc, char **argv) {
  // These are gboolean, not bool, because GOption stores a whole gboolean through the pointers in
  // the entries.
  gboolean json = FALSE, strict = FALSE;
  const GOptionEntry entries[] = {
      {"json", 0, 0, G_OPTION_ARG_NONE, &json, "One JSON object per reference, one a line: input, reference, findings",
       nullptr},
      {"strict", 0, 0, G_OPTION_ARG_NONE, &strict, "Exit 3 when there are warnings", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT…] - mistakes in references that make clients fail");
  g_option_context_set_summary(
      ctx,
      "Decodes each reference and reports findings, each with its field path:\n"
      "  error    malformed: the readers of iop-profiles reject it; a host with\n"
      "           control or format characters\n"
      "  warning  valid, but likely to fail a client: a loopback, unspecified,\n"
      "           0.0.0.0/8 or link-local host, a host resolvers read as another\n"
      "           IPv4 address than it shows (127.1, 0x7f.1, 28091: the address it\n"
      "           is), a generic IPv4 or IPv6 profile with an address of the other\n"
      "           family, components or other octets behind an IIOP 1.0 profile's\n"
      "           key, a port 0 whose only way in is an SSL port (corbaloc loses\n"
      "           it) or omniORB's UNIX socket, an SSL component or CSIv2 TLS\n"
      "           address of port 0, a CSIv2 TLS address whose host is empty or\n"
      "           one of the hosts above, the 14-octet SSL layout of\n"
      "           iop-profiles, a standard component, or a policy value or CSIv2\n"
      "           transport in one, that does not parse (with the field and octet\n"
      "           where it breaks), octets behind the last field or behind the\n"
      "           reference, a byte-order octet with other bits set, an empty\n"
      "           object key, repeated profiles, a type id of none of the forms\n"
      "           IDL:name:major.minor, RMI:, DCE:, LOCAL:, no profile that\n"
      "           iop-profiles can connect through, a field that differs once the\n"
      "           reference is written again by the iop-profiles writer and read back\n"
      "  note     a private address, an unqualified host name, an empty type id or\n"
      "           one holding a NUL, host and alternates of both families, an SSL\n"
      "           component requiring what the plain port cannot give, an SSL\n"
      "           component or CSIv2 transport requiring a client's certificate\n"
      "           (EstablishTrustInClient), what the library warned about while\n"
      "           reading");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 no errors (warnings too, without --strict), 1 an error,\n"
                                   "2 usage, 3 warnings with --strict.\n\n"
                                   "--json: one object a reference, {\"input\", \"reference\": \"IOR:...\", \"findings\":\n"
                                   "[{\"grade\", \"path\", \"message\"}...], \"schema\": 2}; an input refused, an\n"
                                   "error record (ior help json).\n\n"
                                   "Examples:\n"
                                   "  ior check *.ior\n"
                                   "  ior check --strict --json refs.txt\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, true);
  int status;
  // Parsing takes the recognised options out of argc and argv, so what remains from index 1 on is
  // the inputs.
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else {
    // One Counts and one CheckRun serve all inputs, so the summary and the exit status speak for
    // the run as a whole.
    Counts counts;
    CheckRun run;
    // With no input named, "-" is checked as if it had been given.
    if (argc < 2)
      check_input("-", json, &counts, &run);
    else
      for (int i = 1; i < argc; i++) check_input(argv[i], json, &counts, &run);
    // Left out with --json. Each noun drops its "s" only at exactly 1, as in "2 references, 0
    // errors, 1 warning, 3 notes".
    if (!json)
      ior::report_plainf("%u reference%s: %u error%s, %u warning%s, %u note%s", counts.refs, counts.refs == 1 ? "" : "s",
                 counts.errors, counts.errors == 1 ? "" : "s", counts.warnings, counts.warnings == 1 ? "" : "s",
                 counts.notes, counts.notes == 1 ? "" : "s");
    // The order matters: errors or a bad input win over warnings, so one error and two warnings
    // under --strict still give the bad-input status. Warnings alone change the status only with
    // --strict, and notes never do.
    status = counts.errors || counts.bad_input ? IOR_EXIT_BAD_INPUT
             : strict && counts.warnings      ? IOR_EXIT_WARNINGS
                                              : IOR_EXIT_OK;
  }
  // Both the usage failure and the normal run come through here, so the context is freed once on
  // either path.
  g_option_context_free(ctx);
  return status;
}
