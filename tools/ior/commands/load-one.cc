/*
 * Reads the first item of an input, resolves it if it is a corbaname: URL, makes sure that no
 * second reference follows, and only then decodes it and reports its notes.
 */
#include "commands/load-one.h"

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "common/report.h"
#include "input/input-stream.h"

bool load_one(const char *arg, DecodedRef *ref, std::string *label) {
  InputStream in(arg);
  std::string second_label, second;
  GError *error = nullptr;
  GBytes *octets;
  InputStream::Result r = in.next_octets(&octets, label, &error);
  if (r == InputStream::kName) {
    // Resolved through its naming service; what it hands out stands for it.
    std::optional<guint> named_by;
    octets = corbaname_resolve(in.text(), &named_by, &error);
    r = octets ? InputStream::kReference : InputStream::kError;
  }
  if (in.report_if_empty()) return false;
  if (r == InputStream::kReference && in.next(&second, &second_label, nullptr) == InputStream::kReference) {
    g_bytes_unref(octets);
    ior::report(ior::Grade::kError, in.name(), "holds more than one reference (the second at " + second_label + ")");
    return false;
  }
  // After a failed read or resolve the decoder is not called, so error still holds that first
  // failure and the one report below serves every case.
  bool decoded = r == InputStream::kReference && ior_decode_octets(octets, ref, &error);
  if (octets) g_bytes_unref(octets);
  if (!decoded) {
    ior::report_error(*label, error);
    g_error_free(error);
    return false;
  }
  ior_report_notes(*label, *ref);
  return true;
}
