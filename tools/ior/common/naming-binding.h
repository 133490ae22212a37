/* One binding of a naming service as a sweep ends with it: what the
 * network part found (net/naming-sweep.h) and the views show
 * (view/names-view.h). */
#ifndef IOR_COMMON_NAMING_BINDING_H
#define IOR_COMMON_NAMING_BINDING_H

#include <glib.h>

#include <string>

#include "common/cos-name.h"

// One binding as the sweep ends with it.
struct SweepBinding {
  enum Answer { kHere, kForwarded, kUnknown, kNoAnswer, kUnresolved, kNotPinged, kNotReached };
  CosName name;  // from the context swept
  bool context = false;
  GBytes *reference = nullptr;  // the resolved reference's octets (an encapsulation), NULL when unresolved
  Answer answer = kNotReached;
  std::string status;  // "OBJECT_HERE", or what the LocateReply said
  double round_trip_ms = -1;
  std::string detail;  // what went wrong, or where it was forwarded (escaped)
  std::string note;    // for a context: listed already, too deep
  bool answers() const { return answer == kHere || answer == kForwarded; }
  SweepBinding() = default;
  SweepBinding(const SweepBinding &) = delete;
  SweepBinding &operator=(const SweepBinding &) = delete;
  ~SweepBinding() {
    if (reference) g_bytes_unref(reference);
  }
};

// "here", "forwarded", "unknown", "no answer", "unresolved", "not pinged",
// "not reached".
const char *sweep_answer_name(SweepBinding::Answer a);

#endif
