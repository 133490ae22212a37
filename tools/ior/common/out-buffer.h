/* Output put together before it is written, reference by reference. Room
 * is made ahead of the text without being filled: a std::string fills
 * every octet it grows by, and the writer then writes over them all. The
 * room stays when the text is cleared, for the next reference. */
#ifndef IOR_OUT_BUFFER_H
#define IOR_OUT_BUFFER_H

#include <cstring>
#include <memory>
#include <string_view>

#include <glib.h>

namespace ior {

class OutBuffer {
 public:
  OutBuffer() : data_(std::make_unique_for_overwrite<char[]>(kFirst)), room_(kFirst) {}
  OutBuffer(const OutBuffer &) = delete;
  OutBuffer &operator=(const OutBuffer &) = delete;

  const char *data() const { return data_.get(); }
  gsize size() const { return used_; }
  std::string_view view() const { return {data_.get(), used_}; }
  void clear() { used_ = 0; }

  // Room for n octets more behind the text, where the pointer returned
  // points; what is written there counts once wrote() is told where it
  // ends. A later room() may move the text: a pointer lasts until then.
  char *room(gsize n) {
    if (room_ - used_ < n) grow(n);
    return data_.get() + used_;
  }
  void wrote(const char *end) { used_ = gsize(end - data_.get()); }

  OutBuffer &append(std::string_view s) {
    if (!s.empty()) memcpy(room(s.size()), s.data(), s.size());
    used_ += s.size();
    return *this;
  }
  void push_back(char c) {
    *room(1) = c;
    used_++;
  }

 private:
  static constexpr gsize kFirst = 4096;  // a few references' worth
  // Room for n more, and ahead by as much again as is written: a step per
  // doubling. Out of line: rare, and the writers that make room are many
  // and small.
  void grow(gsize n);

  std::unique_ptr<char[]> data_;
  gsize room_;  // octets data_ holds
  gsize used_ = 0;  // of them, those that hold text
};

}  // namespace ior

#endif
