/*
 * Moves the text into a larger block, copying only the octets in use.
 */
#include "common/out-buffer.h"

#include <utility>

namespace ior {

void OutBuffer::grow(gsize n) {
  // A full first block asked for 1 more becomes 4096 + 1 + 4096 = 8193.
  gsize size = used_ + n + MAX(used_, kFirst);
  auto bigger = std::make_unique_for_overwrite<char[]>(size);
  memcpy(bigger.get(), data_.get(), used_);
  data_ = std::move(bigger);
  room_ = size;
}

}  // namespace ior
