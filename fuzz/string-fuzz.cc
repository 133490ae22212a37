// Arbitrary text as a stringified reference and as a corbaloc: URL.
#include <cstdio>
#include <cstdlib>

#include "string-check.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  iop_fuzz::install_log_handler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string finding = iop_fuzz::check_string_input(data, size);
  if (!finding.empty()) {
    fprintf(stderr, "finding: %s\n", finding.c_str());
    abort();
  }
  return 0;
}
