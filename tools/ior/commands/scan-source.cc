#include "commands/scan-source.h"

#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

#include "common/report.h"

namespace {

// Progress is shown for inputs of this size and more, every so many
// octets.
constexpr guint64 kLargeInput = 64 * kScanBlock;
constexpr guint64 kProgressStep = 16 * kScanBlock;

}  // namespace

ScanSource::~ScanSource() {
  if (fd_ >= 0) close(fd_);
  if (shown_) ior::report_progress("");
}

gssize ScanSource::read(guint8 *to, gsize n) {
  // What the octets before gave is written while more are awaited.
  sink_->flush();
  for (;;) {
    gssize r = ::read(fd_, to, n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ior::report(ior::Grade::kError, name_, std::string("cannot read: ") + g_strerror(errno));
      failed_ = true;
      return -1;
    }
    done_ += guint64(r);
    progress();
    return r;
  }
}

const guint8 *ScanSource::map_aside(guint64 offset, gsize n) {
  void *p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd_, off_t(offset));
  if (p == MAP_FAILED) return nullptr;
  // Two pieces of advice, given one by one (they are values, not flags).
  madvise(p, n, MADV_SEQUENTIAL);
  madvise(p, n, MADV_WILLNEED);
  done_ += n;
  return static_cast<const guint8 *>(p);
}

const guint8 *ScanSource::map(guint64 offset, gsize n) {
  sink_->flush();
  const guint8 *p = map_aside(offset, n);
  if (p) progress();
  return p;
}

void ScanSource::flush_and_show() {
  sink_->flush();
  progress();
}

void ScanSource::unmap(const guint8 *p, gsize n) { munmap(const_cast<guint8 *>(p), n); }

void ScanSource::progress() {
  guint64 done = done_;
  if (size_ < kLargeInput || !ior::progress_wanted() || done - last_ < kProgressStep) return;
  last_ = done;
  shown_ = true;
  ior::report_progress(name_ + ": " + std::to_string(MIN(done, size_) >> 20) + " of " + std::to_string(size_ >> 20) +
                       " MiB");
}
