// ior resolve: the reference a corbaname: URL names, as IOR:...
#include <cstdio>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/each-ref.h"
#include "commands/line-fits.h"
#include "common/report.h"
#include "common/text-escape.h"

namespace {

// Prints the octets of each reference in an input as one IOR: line of hex. ior_cmd_resolve parses
// the options and runs resolve_input on each argument; each_input does the reading and calls back
// with the octets of a reference or with an error. The octets are written out as they arrive,
// without being decoded here.
bool resolve_input(const char *arg) {
  // Kept outside the callback so that the references of one input reuse its storage.
  std::string line;
  return each_input(
      arg,
      [&line](const InputStream &, const std::string &label, GBytes *octets) {
        gsize len;
        auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
        // The line needs 4 characters for \"IOR:\" and two hex digits per octet, so 100 octets
        // make 204. Checking the length first means that an oversized line is never built.
        if (!ior_line_fits(label, 4 + 2 * len, "the reference")) return false;
        // assign replaces the text of the reference before; the hex is then appended to it.
        line.assign("IOR:");
        hex_append(line, data, len);
        line.push_back('\n');
        fwrite(line.data(), 1, line.size(), stdout);
        return true;
      },
      [](const std::string &label, const GError *error) { ior::report_error(label, error); });
}

}  // namespace

int ior_cmd_resolve(int argc, char **argv) {
  GOptionContext *ctx = g_option_context_new("[INPUT…] - the reference a corbaname: URL names");
  g_option_context_set_summary(ctx,
                               "For each corbaname:ADDRESSES[/KEY]#NAME, calls resolve on the naming\n"
                               "context at the addresses (key NameService by default), following\n"
                               "LOCATION_FORWARD replies, and prints the reference the service hands out,\n"
                               "as IOR: and the hex of its octets as they came; with no NAME, the context\n"
                               "itself. Any other INPUT (as for 'ior decode') is printed as IOR: too.\n"
                               "Every command takes corbaname: wherever it takes a reference, the same way.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every name resolved, 1 a name the service does not know,\n"
                                   "a service that does not answer, or a bad input; 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior resolve corbaname:iiop:127.0.0.1:2809#apps/echo.obj\n"
                                   "  ior decode corbaname::ns.example#apps/echo.obj\n");
  naming_options_add(ctx, true);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else {
    // The inputs' results come back as a single bool, so the exit status does not tell which input
    // failed.
    status = ior_each_input_arg(argc, argv, resolve_input) ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_option_context_free(ctx);
  return status;
}
