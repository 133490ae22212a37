#include <glib.h>

#include "commands/commands.h"
#include "common/report.h"

bool ior_options_parse(GOptionContext *ctx, int *argc, char ***argv) {
  GError *error = nullptr;
  if (g_option_context_parse(ctx, argc, argv, &error)) return true;
  ior::report_plain(error->message);
  g_error_free(error);
  return false;
}
