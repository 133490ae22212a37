// Arbitrary octets as an encapsulation holding a reference, through `ior
// check`'s rules: whatever the octets, the check ends, says one error and
// nothing else exactly when the walk refuses them (a reference it reads has
// errors only for hosts that hide characters: a profile's, an alternate's,
// a CSIv2 TLS address's host_name), names only fields the walk has, and
// prints no control character.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "ref/check.h"
#include "wire/walk.h"

namespace {

void quiet(const gchar *, GLogLevelFlags level, const gchar *message, gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
    fprintf(stderr, "finding: %s\n", message);
    abort();
  }
}

[[noreturn]] void finding(const std::string &what) {
  fprintf(stderr, "finding: %s\n", what.c_str());
  abort();
}

// Paths a finding may name that no single node has: the profile list as a
// whole, and the key the harvest took from the profiles.
bool aggregate(const std::string &path) { return path.empty() || path == "profiles" || path == "object_key (harvested)"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_log_set_default_handler(quiet, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<Finding> findings = check_octets(data, size);
  ior::wire::Tree t = ior::wire::walk(data, size);
  gsize errors = 0;
  for (const Finding &f : findings) errors += f.grade == Finding::kError;
  if (!t.ok() && (findings.size() != 1 || errors != 1)) finding("a damaged reference gives more than its one error");
  if (t.ok())
    for (const Finding &f : findings)
      if (f.grade == Finding::kError && !g_str_has_suffix(f.path.c_str(), "host") &&
          !g_str_has_suffix(f.path.c_str(), ".host_name"))
        finding("an error for a reference the walk reads: " + f.message);
  std::set<std::string> paths;
  for (guint32 i = 0; i < t.nodes.size(); i++) paths.insert(t.path(i));
  for (const Finding &f : findings) {
    if (!aggregate(f.path) && !paths.count(f.path)) finding("a finding at a path the walk has not: " + f.path);
    for (unsigned char c : f.message)
      if (c < 0x20 || c == 0x7f) finding("a control character in: " + f.path);
  }
  return 0;
}
