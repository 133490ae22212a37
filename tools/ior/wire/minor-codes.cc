/*
 * Turns a minor code into display text by scanning a generated table, falling back on the
 * registered ORB type ranges for a vendor's name when no row matches.
 */
#include "wire/minor-codes.h"

#include <cstring>

#include "wire/names.h"

namespace {

// As data/minor-codes.tsv has its columns.
struct MinorCode {
  const char *owner, *exception;
  guint32 minor;
  const char *name, *meaning;
};

const MinorCode kMinorCodes[] = {
#include "minor-codes.inc"
};

}  // namespace

std::string minor_code_text(const char *exception, guint32 minor) {
  guint32 vmcid = minor >> 12, number = minor & 0xfff;
  if (vmcid == 0) return "";
  const char *owner = nullptr;
  for (const MinorCode &c : kMinorCodes) {
    if (c.minor >> 12 != vmcid) continue;
    // Kept even if the code or the exception differs, so that the fallback can still name the
    // owner of this VMCID.
    owner = c.owner;
    if (c.minor != minor || strcmp(c.exception, exception) != 0) continue;
    if (*c.name && strcmp(c.owner, "OMG") != 0) return std::string(c.name) + " (" + c.owner + ")";
    return std::string(c.owner) + " minor " + std::to_string(number) + ": " + c.meaning;
  }
  std::string who = owner ? owner : vmcid_vendor_name(vmcid);
  return who.empty() ? who : who + " minor " + std::to_string(number);
}
