/* `ior names`' network part: a sweep of a naming service over GIOP, with
 * no ORB library. The context is listed (and its binding iterator
 * drained), every binding resolved, every nested context listed in turn
 * (each once, to a bounded depth), and every object asked once whether it
 * answers. Calls run a few at a time on worker threads, each within its
 * timeout and all within one deadline; an address that times out call
 * after call is given up. References that come off the network are read
 * by the layers above (TargetsFn) and connected to only within the reach
 * the service's own place allows. */
#ifndef IOR_NET_NAMING_SWEEP_H
#define IOR_NET_NAMING_SWEEP_H

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

#include "common/naming-binding.h"
#include "net/naming-target.h"

struct SweepOptions {
  double timeout = 5;     // each call's connect and reply
  double deadline = 300;  // the whole sweep
  guint jobs = 8;         // calls at a time
  guint max_bindings = 10000;
  guint max_depth = 8;       // contexts below the first
  guint give_up_after = 3;   // timeouts in a row that give an address up
  bool allow_local = false;  // see naming_refused_kinds
};

struct SweepEnd {
  std::vector<std::string> errors;  // what was not swept: "NAME: MESSAGE"
  std::vector<std::string> notes;   // contexts not listed by the reach policy
  gsize bindings = 0;               // listed, and handed to emit
  bool capped = false;              // --max reached
};

// Every binding listed goes to emit once, on the calling thread, in the
// order they end; emit keeps what it shows of it.
using SweepEmit = std::function<void(const SweepBinding &binding)>;

// Sweeps the context at root (the user's own addresses), after resolving
// root_name in it when that is not empty.
SweepEnd naming_sweep(const std::vector<NamingTarget> &root, const CosName &root_name, const SweepOptions &o,
                      const TargetsFn &targets, const SweepEmit &emit);

#endif
