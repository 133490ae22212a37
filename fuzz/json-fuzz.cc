// Arbitrary octets through `ior decode --json` (see json-check.h for what
// must hold).
#include <cstdio>
#include <cstdlib>

#include "json-check.h"

namespace {

void quiet(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_log_set_default_handler(quiet, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string finding = iop_fuzz::check_json_input(data, size);
  if (!finding.empty()) {
    fprintf(stderr, "finding: %s\n", finding.c_str());
    abort();
  }
  return 0;
}
