/* An input of `ior scan` being read: its descriptor, what progress says of
 * it, and a read error said once. A regular file is read through windows
 * mapped one after the other (no copy into a buffer, no more of the file
 * held at once than a window); anything else by blocks. */
#ifndef IOR_SCAN_SOURCE_H
#define IOR_SCAN_SOURCE_H

#include <atomic>
#include <string>

#include <glib.h>

#include "commands/scan-output.h"

// An input is read by blocks, the first of which says what it is; a
// regular file is mapped by windows (a multiple of any page size).
inline constexpr gsize kScanBlock = 1024 * 1024;
inline constexpr gsize kScanWindow = 16 * kScanBlock;

class ScanSource {
 public:
  ScanSource(int fd, std::string name, guint64 size, ScanSink *sink)
      : fd_(fd), name_(std::move(name)), size_(size), sink_(sink) {}
  ~ScanSource();
  ScanSource(const ScanSource &) = delete;
  ScanSource &operator=(const ScanSource &) = delete;

  // Up to n octets: 0 at the end, -1 (said on stderr) on a read error.
  gssize read(guint8 *to, gsize n);
  // A window of a regular file mapped, at offset (a multiple of the page
  // size) for n octets, counted as read; nullptr when it cannot be mapped
  // (then read() goes on where the mapping stopped). What the octets
  // before gave is written first.
  const guint8 *map(guint64 offset, gsize n);
  static void unmap(const guint8 *p, gsize n);

  // For pieces of the file scanned beside each other: a window mapped on
  // any thread, counted but neither written nor shown (the piece whose
  // turn it is writes and shows, by flush_and_show()).
  const guint8 *map_aside(guint64 offset, gsize n);
  void flush_and_show();

  // Whether the input is a regular file with more behind its first
  // block (head_len octets read whole): that rest is mapped.
  bool maps_behind(gsize head_len) const { return size_ > head_len && head_len == kScanBlock; }

  int fd() const { return fd_; }
  guint64 size() const { return size_; }
  const std::string &name() const { return name_; }
  bool failed() const { return failed_; }
  void set_failed() { failed_ = true; }

 private:
  void progress();
  int fd_;
  std::string name_;
  guint64 size_;
  std::atomic<guint64> done_ = 0;
  guint64 last_ = 0;
  ScanSink *sink_;
  std::atomic<bool> failed_ = false;
  bool shown_ = false;
};

#endif
