#include "common/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <glib.h>

#include "common/exit.h"
#include "common/report.h"
#include "common/text-escape.h"

namespace ior {

namespace {

std::string name = "standard output";
int write_errno = 0;  // why the first write that failed did
bool closed = false;

// Every octet of the output goes through here. stdio forgets why a write
// failed (a failed flush drops its octets, and errno is long gone by the
// time the command ends); the first reason is kept for the message.
ssize_t write_out(void *, const char *data, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(STDOUT_FILENO, data + done, n - done);
    if (w >= 0) {
      done += size_t(w);
    } else if (errno != EINTR) {
      if (!write_errno) write_errno = errno;
      // Fewer than asked: stdio sets the stream's error flag, and keeps
      // what did not go (the octets that did are not written twice).
      return ssize_t(done);
    }
  }
  return ssize_t(n);
}

}  // namespace

void output_begin() {
  cookie_io_functions_t io{};
  io.write = write_out;
  if (FILE *f = fopencookie(nullptr, "w", io)) {
    static char block[64 * 1024];
    if (isatty(STDOUT_FILENO))
      setvbuf(f, nullptr, _IOLBF, BUFSIZ);
    else
      setvbuf(f, block, _IOFBF, sizeof block);
    stdout = f;
  }
  atexit([] {
    if (!output_close()) _exit(IOR_EXIT_WRITE_FAILED);
  });
}

bool output_to_file(const char *path, std::string *why) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = "cannot write " + text_escape(path) + ": " + g_strerror(errno);
    return false;
  }
  // What stdout holds goes where it was headed; the stream then writes to
  // the file, which takes the descriptor's place.
  fflush(stdout);
  bool ok = dup2(fd, STDOUT_FILENO) >= 0;
  if (!ok) *why = "cannot write " + text_escape(path) + ": " + g_strerror(errno);
  close(fd);
  if (ok) name = text_escape(path);
  return ok;
}

bool output_failed() { return !closed && ferror(stdout); }

bool output_close() {
  if (closed) return true;
  bool failed = fflush(stdout) != 0 || ferror(stdout);
  int reason = write_errno;
  // A file's last octets may fail only when it is closed (a full disk over
  // NFS). Standard output that the shell closed (>&-) gives EBADF, which
  // matters only if something was written, and then the write said so.
  if (close(STDOUT_FILENO) != 0 && errno != EBADF) {
    if (!failed) reason = errno;
    failed = true;
  }
  closed = true;
  // The descriptor is not left free, for a file opened later to take it;
  // whatever is written from here on goes nowhere.
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0 && null_fd != STDOUT_FILENO) {
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
  clearerr(stdout);
  if (!failed) return true;
  report(Grade::kError, name, reason ? std::string("cannot write: ") + g_strerror(reason) : "cannot write");
  return false;
}

}  // namespace ior
