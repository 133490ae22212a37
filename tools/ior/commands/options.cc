#include <glib.h>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/input-is-output.h"
#include "common/report.h"

namespace {

gboolean verbose = FALSE, quiet = FALSE;

// The options every command takes.
const GOptionEntry kCommon[] = {
    {"verbose", 'v', 0, G_OPTION_ARG_NONE, &verbose,
     "Every note, those about what iop-profiles drops of a reference included (decode: each profile's "
     "orb_reading too)",
     nullptr},
    {"quiet", 'q', 0, G_OPTION_ARG_NONE, &quiet, "Errors only on standard error", nullptr},
    {}};

}  // namespace

bool ior_options_parse(GOptionContext *ctx, int *argc, char ***argv, char *const *output_path) {
  g_option_context_add_main_entries(ctx, kCommon, nullptr);
  GError *error = nullptr;
  if (!g_option_context_parse(ctx, argc, argv, &error)) {
    ior::report_plain(error->message);
    g_error_free(error);
    return false;
  }
  if (verbose && quiet) {
    ior::report_plain("--verbose and --quiet do not go together");
    return false;
  }
  ior::set_verbosity(quiet ? ior::Verbosity::kQuiet : verbose ? ior::Verbosity::kVerbose : ior::Verbosity::kNormal);
  // The naming options' --timeout, where the command takes them; then,
  // before anything is written, an input that is the output.
  if (!ior_timeout_ok(naming_settings().timeout)) return false;
  return !ior_input_is_output(*argc, *argv, output_path ? *output_path : nullptr);
}

void ior_report_notes(const std::string &label, const DecodedRef &ref) {
  for (const RefNote &n : ref.notes) {
    if (n.dropped && ior::verbosity() != ior::Verbosity::kVerbose) continue;
    std::string path = ref.tree.path(n.node);
    ior::report(ior::Grade::kNote, label, path.empty() ? n.text : path + ": " + n.text);
  }
}

bool ior_timeout_ok(double seconds) {
  constexpr double kMaxTimeout = 3600;
  if (seconds > 0 && seconds <= kMaxTimeout) return true;
  ior::report_plainf("--timeout must be more than 0 and at most %g seconds", kMaxTimeout);
  return false;
}
