#include "commands/input-is-output.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "common/report.h"
#include "common/text-escape.h"
#include "input/input-stream.h"

namespace {

// A file named by its identity, or by the path it would have once made.
struct Place {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;  // for a file not made yet: its folder resolved, then its name
};

bool regular(const struct stat &st) { return S_ISREG(st.st_mode); }

Place place_of_fd(int fd) {
  Place p;
  struct stat st;
  if (fstat(fd, &st) == 0 && regular(st)) {
    p.exists = true;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
  }
  return p;
}

Place place_of_path(const char *path) {
  Place p;
  struct stat st;
  if (stat(path, &st) == 0) {
    if (regular(st)) {
      p.exists = true;
      p.dev = st.st_dev;
      p.ino = st.st_ino;
    }
    return p;
  }
  // Not there yet: the same folder and the same name make the same file.
  char *dir = g_path_get_dirname(path), *base = g_path_get_basename(path);
  char resolved[PATH_MAX];
  p.path = realpath(dir, resolved) ? std::string(resolved) + "/" + base : std::string(path);
  g_free(dir);
  g_free(base);
  return p;
}

bool same(const Place &a, const Place &b) {
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return !a.exists && !b.exists && !a.path.empty() && a.path == b.path;
}

}  // namespace

bool ior_input_is_output(int argc, char **argv, const char *output_path) {
  Place out = output_path ? place_of_path(output_path) : place_of_fd(STDOUT_FILENO);
  // Standard output that is a terminal, a pipe or a device is no file to
  // read back.
  if (!output_path && !out.exists) return false;
  static char stdin_arg[] = "-";
  char *none[] = {stdin_arg};
  char **inputs = argc > 1 ? argv + 1 : none;
  int n = argc > 1 ? argc - 1 : 1;
  for (int i = 0; i < n; i++) {
    const char *arg = inputs[i];
    if (!input_names_file(arg)) continue;
    bool is_stdin = g_strcmp0(arg, "-") == 0;
    if (!same(is_stdin ? place_of_fd(STDIN_FILENO) : place_of_path(arg), out)) continue;
    std::string input = is_stdin ? "standard input" : "input " + text_escape(arg);
    std::string output = output_path ? "the output " + text_escape(output_path) : "standard output";
    ior::report_plain(input + " and " + output + " are one file: the command would read what it writes");
    return true;
  }
  return false;
}
