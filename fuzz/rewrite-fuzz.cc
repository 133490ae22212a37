// Arbitrary octets as a reference in an encapsulation, through `ior
// rewrite` (see rewrite-check.h for what must hold).
#include <cstdio>
#include <cstdlib>

#include "ior-check.h"
#include "rewrite-check.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  iop_fuzz::install_log_handler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  iop_fuzz::log_findings().clear();
  std::string finding = iop_fuzz::check_rewrite_input(data, size);
  if (finding.empty() && !iop_fuzz::log_findings().empty()) finding = "logged: " + iop_fuzz::log_findings();
  if (!finding.empty()) {
    fprintf(stderr, "finding: %s\n", finding.c_str());
    abort();
  }
  return 0;
}
