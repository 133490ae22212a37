/* Every reference of one input, as octets or decoded, for the commands
 * that take several. */
#ifndef IOR_EACH_REF_H
#define IOR_EACH_REF_H

#include <string>

#include "commands/commands.h"
#include "commands/corbaname-resolve.h"
#include "common/output.h"
#include "common/report.h"
#include "input/input-stream.h"
#include "ref/decoded.h"

// Reads the input (a literal reference, a file of them, or - for standard
// input) an item at a time; a corbaname: URL is resolved first, and what
// the naming service hands out stands for it (in.named_by says where that
// service lies). A reference's octets go to
// use(in, label, octets), which says whether it was good. A line that is
// not a reference goes to refused(label, error), which reports it, and
// counts as bad. FALSE when any item was bad, or when the input held no
// reference (which the stream reports). Once a write of the output has
// failed the rest is not read: its output would be lost too (the failure
// is reported when the output is closed).
template <class Use, class Refused>
bool each_input(const char *arg, Use use, Refused refused) {
  InputStream in(arg);
  std::string label;
  bool ok = true;
  while (!ior::output_failed()) {
    GError *error = nullptr;
    GBytes *octets;
    InputStream::Result r = in.next_octets(&octets, &label, &error);
    if (r == InputStream::kEnd) break;
    if (r == InputStream::kName) {
      std::optional<guint> named_by;
      octets = corbaname_resolve(in.text(), &named_by, &error);
      if (!octets) r = InputStream::kError;
      in.named_by = named_by;
    }
    if (r == InputStream::kError) {
      refused(label, error);
      g_error_free(error);
      ok = false;
      continue;
    }
    if (!use(in, label, octets)) ok = false;
    g_bytes_unref(octets);
  }
  if (ok && !ior::output_failed() && in.report_if_empty()) ok = false;
  return ok;
}

// The same, each reference decoded into one DecodedRef, whose arrays keep
// their room. A line that is not a reference, or a reference that does not
// decode, is reported, goes to failed(label, error, walk) (walk: the tree
// of the octets as far as they read, or NULL for a line refused before it
// became octets), and counts as bad; a decoded one has its notes reported
// and goes to use(in, label, ref), which says whether it was good.
template <class Use, class Failed>
bool each_ref(const char *arg, ior::wire::Detail detail, Use use, Failed failed) {
  DecodedRef ref;
  return each_input(
      arg,
      [&](const InputStream &in, const std::string &label, GBytes *octets) {
        GError *error = nullptr;
        if (!ior_decode_octets(octets, &ref, &error, detail)) {
          ior::report_error(label, error);
          failed(label, error, &ref.tree);
          g_error_free(error);
          return false;
        }
        ior_report_notes(label, ref);
        return bool(use(in, label, ref));
      },
      [&](const std::string &label, const GError *error) {
        ior::report_error(label, error);
        failed(label, error, nullptr);
      });
}

template <class Use>
bool each_ref(const char *arg, ior::wire::Detail detail, Use use) {
  return each_ref(arg, detail, use, [](const std::string &, const GError *, const ior::wire::Tree *) {});
}

#endif
