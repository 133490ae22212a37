// ior: decode, build and compare stringified object references.
#include <cstdio>
#include <cstring>

#include <glib.h>

#include "commands.h"

namespace {

struct Command {
  const char *name;
  int (*run)(int argc, char **argv);
  const char *summary;
};

const Command kCommands[] = {
    {"local", ior_cmd_local, "the ORB's own profiles for a set of servers"},
};

void usage(FILE *to) {
  fprintf(to, "Usage: ior COMMAND [OPTION...]\n\nCommands:\n");
  for (const Command &c : kCommands) fprintf(to, "  %-10s %s\n", c.name, c.summary);
  fprintf(to, "\n'ior COMMAND --help' describes a command. 'ior --version' prints the version.\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    usage(stderr);
    return IOR_EXIT_USAGE;
  }
  if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "help") == 0) {
    usage(stdout);
    return IOR_EXIT_OK;
  }
  if (strcmp(argv[1], "--version") == 0) {
    printf("ior %s\n", IOR_VERSION);
    return IOR_EXIT_OK;
  }
  for (const Command &c : kCommands)
    if (strcmp(argv[1], c.name) == 0) {
      g_set_prgname("ior");
      return c.run(argc - 1, argv + 1);
    }
  fprintf(stderr, "ior: unknown command '%s'\n", argv[1]);
  usage(stderr);
  return IOR_EXIT_USAGE;
}
