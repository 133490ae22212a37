// ior check: findings in references, by field path and grade.
#include <cstdio>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/each-ref.h"
#include "common/report.h"
#include "ref/check.h"
#include "view/json-error.h"
#include "view/json-sink.h"

namespace {

struct Counts {
  guint errors = 0, warnings = 0, notes = 0, refs = 0;
  bool bad_input = false;
};

void print(const std::string &label, const Finding &f, bool json) {
  if (json) {
    // A buffer kept for every line, as below.
    static ior::OutBuffer s;
    s.clear();
    ior::view::JsonSink json(&s);
    json.begin();
    json.wire("input", label);
    json.text("grade", finding_grade_name(f.grade));
    json.text("path", f.path);
    json.wire("message", f.message);
    json.end();
    s.push_back('\n');
    fwrite(s.data(), 1, s.size(), stdout);
  } else {
    // One line put together in a buffer kept for every line: "LABEL: GRADE:
    // PATH: MESSAGE" (no PATH for the reference as a whole).
    static std::string line;
    line.assign(label).append(": ").append(finding_grade_name(f.grade)).append(": ");
    if (!f.path.empty()) line.append(f.path).append(": ");
    line.append(f.message).push_back('\n');
    fwrite(line.data(), 1, line.size(), stdout);
  }
}

void check_input(const char *arg, bool json, Counts *counts, CheckRun *run) {
  std::vector<Finding> findings;
  bool refused_any = false;
  bool ok = each_input(
      arg,
      [&](const InputStream &, const std::string &label, GBytes *octets) {
        counts->refs++;
        run->check(octets, &findings);
        for (const Finding &f : findings) {
          print(label, f, json);
          (f.grade == Finding::kError ? counts->errors : f.grade == Finding::kWarning ? counts->warnings : counts->notes)++;
        }
        return true;
      },
      [&](const std::string &label, const GError *error) {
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
        print(label, {Finding::kError, "", error->message}, json);
      });
  // Besides the lines refused, only an input without a reference is bad.
  if (!ok && !refused_any) counts->bad_input = true;
}

}  // namespace

int ior_cmd_check(int argc, char **argv) {
  gboolean json = FALSE, strict = FALSE;
  const GOptionEntry entries[] = {
      {"json", 0, 0, G_OPTION_ARG_NONE, &json, "One JSON object per finding, one a line", nullptr},
      {"strict", 0, 0, G_OPTION_ARG_NONE, &strict, "Exit 3 when there are warnings", nullptr},
      {}};
  GOptionContext *ctx = g_option_context_new("[INPUT…] - mistakes in references that make clients fail");
  g_option_context_set_summary(
      ctx,
      "Decodes each reference and reports findings, each with its field path:\n"
      "  error    malformed: the module's readers reject it\n"
      "  warning  valid, but likely to fail a client: a loopback, unspecified or\n"
      "           link-local host, IIOP and alternate addresses of different\n"
      "           families, an SSL port that is the only way in (corbaloc loses\n"
      "           it), this module's 14-octet SSL layout, octets behind the last\n"
      "           field or behind the reference, a byte-order octet with other\n"
      "           bits set, an empty object key, repeated profiles, a type id not\n"
      "           of the form IDL:name:major.minor, no profile this module\n"
      "           can connect through, a field that differs once the reference is\n"
      "           written again by this module's writer and read back\n"
      "  note     a private address, an unqualified host name, what the library\n"
      "           warned about while reading");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 no errors (warnings too, without --strict), 1 an error,\n"
                                   "2 usage, 3 warnings with --strict.\n\n"
                                   "Examples:\n"
                                   "  ior check *.ior\n"
                                   "  ior check --strict --json refs.txt\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, true);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else {
    Counts counts;
    CheckRun run;
    if (argc < 2)
      check_input("-", json, &counts, &run);
    else
      for (int i = 1; i < argc; i++) check_input(argv[i], json, &counts, &run);
    if (!json)
      ior::report_plainf("%u reference%s: %u error%s, %u warning%s, %u note%s", counts.refs, counts.refs == 1 ? "" : "s",
                 counts.errors, counts.errors == 1 ? "" : "s", counts.warnings, counts.warnings == 1 ? "" : "s",
                 counts.notes, counts.notes == 1 ? "" : "s");
    status = counts.errors || counts.bad_input ? IOR_EXIT_BAD_INPUT
             : strict && counts.warnings      ? IOR_EXIT_WARNINGS
                                              : IOR_EXIT_OK;
  }
  g_option_context_free(ctx);
  return status;
}
