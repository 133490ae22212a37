/*
 * Compares the length of a line with kMaxLine before it is written; a line of just that length
 * passes, a longer one is reported.
 */
#include "commands/line-fits.h"

#include <string>

#include "common/report.h"
#include "input/input-stream.h"

bool ior_line_fits(std::string_view where, gsize length, std::string_view what) {
  if (length <= kMaxLine) return true;
  std::string message(what);
  message += " would be " + std::to_string(length) + " characters, more than the " + std::to_string(kMaxLine) +
             " of a line that ior reads: not written";
  ior::report(ior::Grade::kError, where, message);
  return false;
}
