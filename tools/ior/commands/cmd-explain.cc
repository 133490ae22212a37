// ior explain: a reference's octets, one line per CDR item.
#include <cstdio>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "commands/each-ref.h"
#include "common/output.h"
#include "common/report.h"
#include "ref/check.h"
#include "view/explain-html.h"
#include "view/explain-text.h"
#include "wire/walk.h"

namespace {

// Shows the octets of each reference, item by item, as plain text or as one HTML page.
// ior_cmd_explain settles the options and the output file, then hands each input to explain_input,
// which walks every reference into a tree and renders it into the text buffer of one shared
// Output. output_flush writes that buffer and empties it after each reference. In HTML mode the
// page's beginning and end must enclose all the inputs, so they are written outside the loop over
// them.
struct Output {
  bool html;
  bool first = true;
  std::string text;  // one for every reference: it keeps its room
};

// The size is passed explicitly, so a NUL in the text would not cut it short. Flushing each time
// puts a reference's lines out before any error reported about it, even when stdout is buffered.
void output_flush(Output *o) {
  fwrite(o->text.data(), 1, o->text.size(), stdout);
  fflush(stdout);
  o->text.clear();
}

// FALSE when the input, or any reference in it, was bad.
bool explain_input(const char *arg, Output *o) {
  ior::wire::Tree walk;  // one for every reference: its arrays keep their room
  // The first callback gets the octets of each reference that could be read; the second gets the
  // error where there are no octets to walk.
  return each_input(
      arg,
      [&](const InputStream &, const std::string &label, GBytes *octets) {
        gsize len;
        auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &len));
        // A failed walk returns nothing here: its outcome stays in the tree, and walk.ok() is
        // asked only after rendering.
        ior::wire::walk_into(&walk, data, len);
        // check_octets runs for the page alone, which shows its findings beside the field tree.
        if (o->html) {
          ior::view::explain_html_reference(&o->text, label, walk, check_octets(data, len));
        } else {
          // The blank line goes before a reference rather than after it, so three references have
          // two between them and none at the end. As the flag lives in Output, this also holds
          // across inputs.
          if (!o->first) o->text.push_back('\n');
          o->text.append(label).append(": ").append(std::to_string(len)).append(" octets\n");
          ior::view::explain_render(&o->text, walk);
        }
        o->first = false;
        output_flush(o);
        // A damaged reference has already been rendered and written by now, so the reader sees the
        // items up to the failure and then the reason. Returning false marks the input as bad.
        if (walk.ok()) return true;
        ior::report(ior::Grade::kError, label, walk.stop_message());
        return false;
      },
      [o](const std::string &label, const GError *error) {
        ior::report_error(label, error);
        // The page shows it too, where the reference would have stood.
        if (!o->html) return;
        // Text mode has returned by now, so there the error appears only as a report.
        ior::view::explain_html_input_error(&o->text, label, error->message);
        output_flush(o);
      });
}

}  // namespace

int ior_cmd_explain(int argc, char **argv) {
  gboolean html = FALSE;
  char *out_path = nullptr;
  const GOptionEntry entries[] = {
      {"html", 0, 0, G_OPTION_ARG_NONE, &html, "One self-contained HTML page: hex grid and field tree, linked", nullptr},
      {"output", 'o', 0, G_OPTION_ARG_FILENAME, &out_path, "Write to FILE instead of standard output", "FILE"},
      {}};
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
                                   "--html writes one page for all the inputs (a section and an index entry\n"
                                   "each): the octets as a hex grid coloured by the kind of field, beside the\n"
                                   "field tree with check's findings; choosing a field highlights its octets,\n"
                                   "pointing at an octet shows its field. Offsets are decimal, as in the\n"
                                   "text. A section is drawn when it comes into view, so a page of many\n"
                                   "references opens at once. The page needs no network and runs no script\n"
                                   "but its own.\n\n"
                                   "Examples:\n"
                                   "  ior explain " IOR_EXAMPLE_REF "\n"
                                   "  ior explain --html -o refs.html refs.txt\n"
                                   "  ior explain corbaloc:iiop:1.2@orb.example:2809/NameService\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  naming_options_add(ctx, true);
  int status;
  Output o{};
  std::string why;
  // The output file is opened only once the options have parsed, so a mistaken option leaves it
  // untouched. It must also come before the first flush, or the start of the page would miss the
  // file.
  if (!ior_options_parse(ctx, &argc, &argv, &out_path)) {
    status = IOR_EXIT_USAGE;
  } else if (out_path && !ior::output_to_file(out_path, &why)) {
    // A path that names no file to write: a mistake in the command line.
    ior::report_plain(why);
    status = IOR_EXIT_USAGE;
  } else {
    o.html = html;
    if (o.html) {
      ior::view::explain_html_begin(&o.text);
      output_flush(&o);
    }
    // A bad input does not skip the closing part below: the page is completed either way, and ok
    // affects only the exit status.
    bool ok = ior_each_input_arg(argc, argv, [&](const char *arg) { return explain_input(arg, &o); });
    if (o.html) {
      ior::view::explain_html_end(&o.text);
      output_flush(&o);
    }
    // A write or close that fails is reported, and sets the exit status,
    // when the output is closed (common/output.h).
    status = ok ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  // Parsing may have stored the path even when the command then fails, so it is freed on the
  // common way out; g_free accepts null.
  g_free(out_path);
  g_option_context_free(ctx);
  return status;
}
