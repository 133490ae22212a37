// ior explain: a reference's octets, one line per CDR item.
#include <cstdio>

#include "commands/commands.h"
#include "common/report.h"
#include "input/input-stream.h"
#include "view/explain-text.h"
#include "wire/walk.h"

namespace {

// FALSE when the input, or any reference in it, was bad.
bool explain_input(const char *arg, bool *first) {
  InputStream in(arg);
  std::string label, out;
  ior::wire::Tree walk;  // one for every reference: its arrays keep their room
  bool ok = true;
  for (;;) {
    GError *error = nullptr;
    GBytes *octets;
    InputStream::Result r = in.next_octets(&octets, &label, &error);
    if (r == InputStream::kEnd) break;
    if (r == InputStream::kError) {
      ior::report_error(label, error);
      g_error_free(error);
      ok = false;
      continue;
    }
    gsize len;
    auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
    ior::wire::walk_into(&walk, data, len);
    out.clear();
    if (!*first) out.push_back('\n');
    *first = false;
    out.append(label).append(": ").append(std::to_string(len)).append(" octets\n");
    ior::view::explain_render(&out, walk);
    fwrite(out.data(), 1, out.size(), stdout);
    if (!walk.ok()) {
      ior::report(ior::Grade::kError, label, walk.stop_message());
      ok = false;
    }
    g_bytes_unref(octets);
  }
  if (ok && in.report_if_empty()) ok = false;
  return ok;
}

}  // namespace

int ior_cmd_explain(int argc, char **argv) {
  const GOptionEntry entries[] = {{}};
  GOptionContext *ctx = g_option_context_new("[INPUT…] - a reference's octets, item by item");
  g_option_context_set_summary(ctx,
                               "One line per CDR item: offset, octets in hex, the field path\n"
                               "(profiles[0].components[1].component_data.port) and its meaning. Nested\n"
                               "encapsulations are indented and read in their own byte order; padding is\n"
                               "shown as padding. The walk takes the steps of the module's readers, so on\n"
                               "a damaged reference it shows every item up to the failure, then the field,\n"
                               "the reason and the offset where the readers give up.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 every reference reads, 1 a damaged or ill-formed input (a\n"
                                   "text error names the character position), 2 usage.\n\n"
                                   "Examples:\n"
                                   "  ior explain examples/omniorb-echo.ior\n"
                                   "  ior explain corbaloc:iiop:1.2@orb.example:2809/NameService\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  int status;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else {
    bool first = true, ok = true;
    if (argc < 2)
      ok = explain_input("-", &first);
    else
      for (int i = 1; i < argc; i++) ok = explain_input(argv[i], &first) && ok;
    status = ok ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_option_context_free(ctx);
  return status;
}
