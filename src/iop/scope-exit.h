/* Runs a callable when the scope ends, on every exit: readers use it to
 * release views and half-built records without a release block per return. */
#ifndef IOP_SCOPE_EXIT_H
#define IOP_SCOPE_EXIT_H

#include <utility>

namespace iop {

template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() {
    if (armed_) f_();
  }
  ScopeExit(const ScopeExit &) = delete;
  ScopeExit &operator=(const ScopeExit &) = delete;
  // The result is handed out: nothing is left to release.
  void release() { armed_ = false; }

 private:
  F f_;
  bool armed_ = true;
};

}  // namespace iop

#endif
