// Arbitrary octets as a reference arriving in a message body of either byte
// order or in an encapsulation (see ior-check.h for the input's layout).
#include <cstdio>
#include <cstdlib>

#include "ior-check.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  iop_fuzz::install_log_handler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string finding = iop_fuzz::check_ior_input(data, size);
  if (!finding.empty()) {
    fprintf(stderr, "finding: %s\n", finding.c_str());
    abort();
  }
  return 0;
}
