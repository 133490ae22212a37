/* The `ior` commands. Each parses its own options and returns the exit
 * status; argv[0] is the command's name. */
#ifndef IOR_COMMANDS_H
#define IOR_COMMANDS_H

#include <string>

#include <glib.h>

#include "common/exit.h"
#include "ref/decoded.h"

// Parses a command's options, -v/--verbose and -q/--quiet among them (see
// common/report.h); on a parse error prints "ior: <message>" and returns
// false (the command then exits with IOR_EXIT_USAGE).
bool ior_options_parse(GOptionContext *ctx, int *argc, char ***argv);

// A --timeout in seconds: more than 0, at most an hour. FALSE with the
// usage error printed otherwise.
bool ior_timeout_ok(double seconds);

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
int ior_cmd_scan(int argc, char **argv);

#endif
