/* Every reference of one input, for the commands that take several. */
#ifndef IOR_EACH_REF_H
#define IOR_EACH_REF_H

#include <string>

#include "commands/commands.h"
#include "common/report.h"
#include "input/input-stream.h"
#include "ref/decoded.h"

// Reads the input (a literal reference, a file of them, or - for standard
// input) a reference at a time into one DecodedRef, whose arrays keep
// their room. A line that does not decode is reported and counts as bad; a
// decoded reference has its notes reported and goes to
// use(in, label, ref), which says whether it was good. FALSE when any
// reference, or the input itself, was bad.
template <class Use>
bool each_ref(const char *arg, ior::wire::Detail detail, Use use) {
  InputStream in(arg);
  std::string label;
  DecodedRef ref;
  bool ok = true;
  for (;;) {
    GError *error = nullptr;
    GBytes *octets;
    InputStream::Result r = in.next_octets(&octets, &label, &error);
    if (r == InputStream::kEnd) break;
    bool decoded = r == InputStream::kReference && ior_decode_octets(octets, &ref, &error, detail);
    if (octets) g_bytes_unref(octets);
    if (!decoded) {
      ior::report_error(label, error);
      g_error_free(error);
      ok = false;
      continue;
    }
    ior_report_notes(label, ref);
    if (!use(in, label, ref)) ok = false;
  }
  if (ok && in.report_if_empty()) ok = false;
  return ok;
}

#endif
