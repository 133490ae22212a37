/* Warnings given once per process, whatever the threads. */
#ifndef IOP_ONCE_H
#define IOP_ONCE_H

#include <atomic>

namespace iop {

class Once {
 public:
  // TRUE for the first call only. Past it the flag is only read, so that
  // every later call costs a plain load instead of a locked exchange: the
  // code sets warning is asked at nearly every reference, since most peers
  // list conversion code sets.
  bool first() { return !done_.load(std::memory_order_relaxed) && !done_.exchange(true); }

 private:
  std::atomic<bool> done_{false};
};

}  // namespace iop

#endif
