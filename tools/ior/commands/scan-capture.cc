#include "commands/scan-capture.h"

#include <cstring>

#include "common/report.h"

bool scan_capture_magic(const guint8 *head, gsize n) {
  static const guint8 kMagics[][4] = {{0xd4, 0xc3, 0xb2, 0xa1}, {0xa1, 0xb2, 0xc3, 0xd4}, {0x4d, 0x3c, 0xb2, 0xa1},
                                      {0xa1, 0xb2, 0x3c, 0x4d}, {0x0a, 0x0d, 0x0d, 0x0a}};
  for (const auto &m : kMagics)
    if (n >= 4 && memcmp(head, m, 4) == 0) return true;
  return false;
}

bool scan_capture(const std::string &name, const guint8 *, gsize, std::function<gssize(guint8 *, gsize)>,
                  ScanJudge &) {
  ior::report(ior::Grade::kError, name, "captures are not read yet");
  return false;
}
