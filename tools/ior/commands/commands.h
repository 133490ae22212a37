/* The `ior` commands. Each parses its own options and returns the exit
 * status; argv[0] is the command's name. */
#ifndef IOR_COMMANDS_H
#define IOR_COMMANDS_H

#include <string>

#include <glib.h>

#include "common/exit.h"
#include "ref/decoded.h"

// A reference for the help texts' examples, which work wherever the tool
// is installed: type id IDL:Echo:1.0, one IIOP 1.2 profile orb.example:2809,
// key "echo".
#define IOR_EXAMPLE_REF                                                                         \
  "IOR:010000000d00000049444c3a4563686f3a312e3000000000010000000000000024000000010102000c0000" \
  "006f72622e6578616d706c6500f90a0000040000006563686f00000000"

// Parses a command's options, -v/--verbose and -q/--quiet among them (see
// common/report.h), for a command whose remaining arguments are its
// inputs; on a parse error prints "ior: <message>" and returns false (the
// command then exits with IOR_EXIT_USAGE). So it does when an input is the
// output: standard output, or the file whose path an option sets in
// *output_path (NULL there when the option is not given).
bool ior_options_parse(GOptionContext *ctx, int *argc, char ***argv, char *const *output_path = nullptr);

// A --timeout in seconds: more than 0, at most an hour. FALSE with the
// usage error printed otherwise.
bool ior_timeout_ok(double seconds);

// input(arg) for each INPUT the command line holds (argv[1] on), or for
// "-" when it holds none; FALSE when any of them was bad.
template <class Input>
bool ior_each_input_arg(int argc, char **argv, Input input) {
  if (argc < 2) return input("-");
  bool ok = true;
  for (int i = 1; i < argc; i++) ok = input(argv[i]) && ok;
  return ok;
}

// The notes of a decoded reference, as the verbosity asks.
void ior_report_notes(const std::string &label, const DecodedRef &ref);

int ior_cmd_local(int argc, char **argv);
int ior_cmd_decode(int argc, char **argv);
int ior_cmd_encode(int argc, char **argv);
int ior_cmd_compare(int argc, char **argv);
int ior_cmd_corbaloc(int argc, char **argv);
int ior_cmd_explain(int argc, char **argv);
int ior_cmd_check(int argc, char **argv);
int ior_cmd_rewrite(int argc, char **argv);
int ior_cmd_ping(int argc, char **argv);
int ior_cmd_names(int argc, char **argv);
int ior_cmd_resolve(int argc, char **argv);
int ior_cmd_scan(int argc, char **argv);

#endif
