// ior: decode, build and compare stringified object references.
#include <cstdio>
#include <clocale>
#include <cstring>
#include <string>

#include <glib.h>

#include "commands/commands.h"
#include "commands/help-topics.h"
#include "common/console-text.h"
#include "common/log-capture.h"
#include "common/output.h"
#include "common/report.h"

namespace {

// One row of the command table. run() matches argv[1] against name and calls the row's function,
// whose result becomes the exit status unless closing the output fails; usage() prints name and
// summary.
struct Command {
  const char *name;
  // Gets the arguments from the command's own name on, so argv[0] is "decode" rather than "ior".
  int (*run)(int argc, char **argv);
  const char *summary;
};

// The order here is the order in which usage() and unknown_command() list the commands. A new row
// is enough to make a command callable and listed.
const Command kCommands[] = {
    {"decode", ior_cmd_decode, "what is in a reference: type id, profiles, components (text or JSON)"},
    {"encode", ior_cmd_encode, "build a reference for a type id, a key and a set of servers"},
    {"compare", ior_cmd_compare, "whether two references agree, and where they first differ"},
    {"corbaloc", ior_cmd_corbaloc, "the corbaloc: URL of a reference's IIOP endpoints"},
    {"local", ior_cmd_local, "the profiles iop-profiles writes for a set of listening servers"},
    {"explain", ior_cmd_explain, "the reference's octets item by item, and where a damaged one goes wrong"},
    {"check", ior_cmd_check, "mistakes that make clients fail: errors, warnings and notes by field"},
    {"rewrite", ior_cmd_rewrite, "the reference with every address moved to a new host (and ports)"},
    {"ping", ior_cmd_ping, "whether the object answers: one LocateRequest, bounded by a timeout"},
    {"names", ior_cmd_names, "every binding of a naming service, and whether each object answers"},
    {"resolve", ior_cmd_resolve, "the reference a corbaname: URL names, through its naming service"},
    {"scan", ior_cmd_scan, "every reference in logs, binary files and network captures, and where it was"},
};

// GLib's help goes out in the terminal's character set.
void print_to_stdout(const char *s) {
  std::string text = ior::console_text(s);
  fwrite(text.data(), 1, text.size(), stdout);
}

// A mistyped command: one line, then the commands there are.
void unknown_command(const char *name) {
  // Reports only; the caller returns the exit status.
  ior::report_plainf("unknown command '%s' ('ior --help' describes the commands)", name);
  std::string list = "commands:";
  for (const Command &c : kCommands) list.append(" ").append(c.name);
  ior::report_plain(list);
}

// The caller picks the stream: stdout when help was asked for, stderr when the command is missing.
void usage(FILE *to) {
  fprintf(to, "Usage: ior COMMAND [OPTION...]\n\nCommands:\n");
  for (const Command &c : kCommands) fprintf(to, "  %-10s %s\n", c.name, c.summary);
  fprintf(to, "\nTopics ('ior help TOPIC'):\n");
  // The topics end at an entry with a null name, unlike kCommands, whose size is known.
  for (const HelpTopic *t = kHelpTopics; t->name; t++) fprintf(to, "  %-10s %s\n", t->name, t->summary);
  fprintf(to,
          "\nExit status: 0 success; 1 a bad input (the other inputs are still done), an\n"
          "object that does not answer (ping, names), a difference (compare), or output\n"
          "that could not be written; 2 a mistake in the command line, an input that is\n"
          "also the output, or for compare a bad input; 3 warnings under check --strict.\n"
          "Each command's --help says what its statuses mean there.\n"
          "\nExamples:\n"
          "  ior decode " IOR_EXAMPLE_REF "\n"
          "  ior decode --json corbaloc:iiop:1.2@orb.example:2809/NameService\n"
          "  ior encode --type-id IDL:Echo:1.0 --key-text echo --server IPv4,orb.example,2809\n"
          "  ior compare a.ior b.ior\n"
          "  ior explain corbaloc:iiop:1.2@orb.example:2809/echo\n"
          "  ior check --strict refs.txt\n"
          "  ior rewrite " IOR_EXAMPLE_REF " --host orb2.example --port 2810\n"
          "  ior ping --timeout 2 corbaloc:iiop:1.2@127.0.0.1:2809/NameService\n"
          "  ior names corbaloc:iiop:127.0.0.1:2809/NameService\n"
          "  ior resolve corbaname:iiop:127.0.0.1:2809#apps/echo.obj\n"
          "  ior explain --html -o refs.html refs.txt\n"
          "  grep -o 'IOR:[0-9a-fA-F]*' app.log | ior check\n"
          "  ior scan --ior traffic.pcap | ior check\n"
          "\n'ior COMMAND --help' or 'ior help COMMAND' describes a command. 'ior --version'\n"
          "prints the version.\n");
}

// The command line's command, or the tool's own help or version.
int run(int argc, char **argv) {
  if (argc < 2) {
    usage(stderr);
    return IOR_EXIT_USAGE;
  }
  // A bare "help" is taken here, so the branch for "help" below can count on argv[2] being there.
  if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || (strcmp(argv[1], "help") == 0 && argc == 2)) {
    usage(stdout);
    return IOR_EXIT_OK;
  }
  // "ior help CMD" is "ior CMD --help"; "ior help TOPIC" prints the topic.
  char help_option[] = "--help";
  // Holds the rewritten command line. It stands outside the branch because argv points into it
  // until the command returns. Slot 0 stays null, as nothing below reads argv[0].
  char *help_argv[] = {nullptr, nullptr, help_option, nullptr};
  if (strcmp(argv[1], "help") == 0) {
    if (argc > 3) {
      ior::report_plain("help takes one COMMAND or TOPIC ('ior help COMMAND' is 'ior COMMAND --help')");
      return IOR_EXIT_USAGE;
    }
    // Topics are looked up before commands, so a topic with a command's name would hide that
    // command's help.
    for (const HelpTopic *t = kHelpTopics; t->name; t++)
      if (strcmp(argv[2], t->name) == 0) {
        print_to_stdout(t->text);
        return IOR_EXIT_OK;
      }
    // "ior help decode" becomes {null, "decode", "--help"} with argc 3, and the command then gets
    // {"decode", "--help"} with argc 2. A name that is no command falls through to
    // unknown_command().
    help_argv[1] = argv[2];
    argv = help_argv;
    argc = 3;
  }
  if (strcmp(argv[1], "--version") == 0) {
    printf("ior %s\n", IOR_VERSION);
    return IOR_EXIT_OK;
  }
  for (const Command &c : kCommands)
    if (strcmp(argv[1], c.name) == 0) {
      // GLib's usage line then names the command: "ior decode [OPTION…]".
      std::string name = std::string("ior ") + c.name;
      // Set before the command runs, since its option parsing prints the name.
      g_set_prgname(name.c_str());
      return c.run(argc - 1, argv + 1);
    }
  unknown_command(argv[1]);
  return IOR_EXIT_USAGE;
}

}  // namespace

int main(int argc, char **argv) {
  // The user's locale for GLib's help texts (its quotes and ellipses) and
  // its messages; numbers keep the C form that scripts read.
  setlocale(LC_ALL, "");
  // Must follow the LC_ALL call, which sets the numeric category too: under a locale with a
  // decimal comma, 0.5 would otherwise print as 0,5.
  setlocale(LC_NUMERIC, "C");
  ior::install_log_handler();
  g_set_print_handler(print_to_stdout);
  ior::output_begin();
  int status = run(argc, argv);
  // Output is closed after the command has run, and a failure there replaces its status: a command
  // that returned 0 still exits with IOR_EXIT_WRITE_FAILED.
  return ior::output_close() ? status : IOR_EXIT_WRITE_FAILED;
}
