// Arbitrary octets as an encapsulation holding a reference, read by the
// tool's walk (in full and as a summary) and by the module's reader: the
// two must accept the same references, stop at the same octet, and say the
// same of every profile and component.
#include <cstdio>
#include <cstdlib>

#include "walk-summary.h"

namespace {

void quiet(const gchar *, GLogLevelFlags level, const gchar *message, gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
    fprintf(stderr, "finding: %s\n", message);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_log_set_default_handler(quiet, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string d = iop_fuzz::walk_reader_difference(data, size);
  if (!d.empty()) {
    fprintf(stderr, "finding: %s\n", d.c_str());
    abort();
  }
  return 0;
}
