/* How the scan harnesses report a finding: the message on stderr, then an
 * abort that libFuzzer keeps the input of; a GLib critical or error the
 * code logs is one too. */
#ifndef IOP_FUZZ_FINDING_H
#define IOP_FUZZ_FINDING_H

#include <cstdio>
#include <cstdlib>

#include <glib.h>

namespace iop_fuzz {

[[noreturn]] inline void finding(const char *what) {
  fprintf(stderr, "finding: %s\n", what);
  abort();
}

inline void install_finding_handler() {
  g_log_set_default_handler(
      [](const gchar *, GLogLevelFlags level, const gchar *message, gpointer) {
        if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) finding(message);
      },
      nullptr);
}

}  // namespace iop_fuzz

#endif
