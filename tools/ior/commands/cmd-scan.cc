// ior scan: every reference in logs, files and network captures.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/commands.h"
#include "commands/scan-capture.h"
#include "commands/scan-jobs.h"
#include "commands/scan-judge.h"
#include "commands/scan-output.h"
#include "common/output.h"
#include "common/report.h"
#include "input/text-scan.h"
#include "wire/struct-scan.h"

namespace {

enum class Kind { kGuess, kText, kBinary, kCapture };

constexpr gsize kBlock = 1024 * 1024;
// The window of a text file mapped at once: a multiple of any page size.
constexpr gsize kWindow = 16 * kBlock;
// Inputs scanned at once, at most.
constexpr int kMaxJobs = 256;
// Progress is shown for inputs of this size and more.
constexpr guint64 kLargeInput = 64ull * 1024 * 1024;

struct ScanOptions {
  gboolean ior = FALSE, json = FALSE, unique = FALSE, recursive = FALSE;
  char *as = nullptr;
  gint jobs = 1;
};

// An open input and what progress says of it.
class Source {
 public:
  Source(int fd, std::string name, guint64 size, ScanSink *sink)
      : fd_(fd), name_(std::move(name)), size_(size), sink_(sink) {}
  ~Source() {
    if (fd_ >= 0) close(fd_);
    if (shown_) ior::report_progress("");
  }
  Source(const Source &) = delete;
  Source &operator=(const Source &) = delete;

  // Up to n octets: 0 at the end, -1 (said on stderr) on a read error.
  gssize read(guint8 *to, gsize n) {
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
  // A window of a regular file mapped, at offset (a multiple of the page
  // size) for n octets, counted as read; nullptr when it cannot be mapped
  // (then read() goes on where the mapping stopped).
  const guint8 *map(guint64 offset, gsize n) {
    sink_->flush();
    void *p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd_, off_t(offset));
    if (p == MAP_FAILED) return nullptr;
    // Two pieces of advice, given one by one (they are values, not flags).
    madvise(p, n, MADV_SEQUENTIAL);
    madvise(p, n, MADV_WILLNEED);
    done_ += n;
    progress();
    return static_cast<const guint8 *>(p);
  }
  static void unmap(const guint8 *p, gsize n) { munmap(const_cast<guint8 *>(p), n); }
  guint64 size() const { return size_; }
  bool seek(guint64 offset) { return lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset); }

  const std::string &name() const { return name_; }
  bool failed() const { return failed_; }
  void set_failed() { failed_ = true; }

 private:
  void progress() {
    if (size_ < kLargeInput || !ior::progress_wanted() || done_ - last_ < 16 * kBlock) return;
    last_ = done_;
    shown_ = true;
    ior::report_progress(name_ + ": " + std::to_string(done_ >> 20) + " of " + std::to_string(size_ >> 20) +
                         " MiB");
  }
  int fd_;
  std::string name_;
  guint64 size_, done_ = 0, last_ = 0;
  ScanSink *sink_;
  bool failed_ = false, shown_ = false;
};

ScanPlace text_place(const std::string &name, const TextPlace &p) {
  std::string label = name + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
  return {label, "", {{"input", name}, {"line", "", gint64(p.line), true}, {"column", "", gint64(p.column), true}}};
}

ScanPlace offset_place(const std::string &name, guint64 offset) {
  return {name + "@" + std::to_string(offset), "", {{"input", name}, {"offset", "", gint64(offset), true}}};
}

// Lines of text, read in blocks.
bool scan_text(Source &src, const guint8 *head, gsize head_len, ScanJudge &judge) {
  const std::string &name = src.name();
  TextScanner scanner([&](RunKind kind, std::string_view text, const TextPlace &p, bool final) {
    std::string cut_at = std::to_string(p.end_line) + ":" + std::to_string(p.end_column);
    return judge.run(kind, text, text_place(name, p), cut_at, final);
  });
  scanner.feed(reinterpret_cast<const char *>(head), head_len);
  // A regular file is read through windows mapped one after the other:
  // no copy into a buffer, and no more of the file held at once than a
  // window.
  if (src.size() > head_len && head_len == kBlock) {
    guint64 at = head_len;
    while (at < src.size()) {
      gsize n = gsize(MIN(guint64(kWindow), src.size() - at));
      const guint8 *w = src.map(at, n);
      if (!w) break;
      scanner.feed(reinterpret_cast<const char *>(w), n);
      Source::unmap(w, n);
      at += n;
    }
    if (at >= src.size()) {
      scanner.finish();
      return true;
    }
    if (!src.seek(at)) return false;
  }
  auto block = std::make_unique_for_overwrite<guint8[]>(kBlock);
  for (;;) {
    gssize r = src.read(block.get(), kBlock);
    if (r < 0) return false;
    if (r == 0) break;
    scanner.feed(reinterpret_cast<const char *>(block.get()), gsize(r));
  }
  scanner.finish();
  return true;
}

// Octets a binary candidate near the end of what is held may still need.
constexpr gsize kKeep = 4 * ior::wire::kMaxStructured;

// Octets of no known layout: stringified runs and references by their
// structure, over one stretch of the input after another.
class BinaryScan {
 public:
  BinaryScan(const std::string &name, ScanJudge &judge) : name_(name), judge_(judge) {}

  // Candidates that start in data[.., limit), data holding held octets
  // from input offset base.
  void scan(const guint8 *data, gsize held, gsize limit, guint64 base) {
    const char *text = reinterpret_cast<const char *>(data);
    auto structs_before = [&](gsize end) {
      struct_from_ = structs_.scan(data, held, struct_from_, end,
                                   [&](ior::wire::StructVerdict v, const ior::wire::StructRef &ref) {
                                     judge_.structured(v, ref, offset_place(name_, base + ref.offset));
                                   });
    };
    // In the order of their offsets: the structural candidates before a
    // run, then the run.
    TextRun run;
    while (text_from_ < limit && ior_find_run(text, held, text_from_, &run) && run.start < limit) {
      text_from_ = run.end;
      structs_before(run.start);
      judge_.run(run.kind, std::string_view(text + run.start, run.end - run.start), offset_place(name_, base + run.start),
                 "octet " + std::to_string(base + run.end), true);
    }
    text_from_ = MAX(text_from_, limit);
    structs_before(limit);
  }
  // Where the next stretch must start for the scans to go on: past limit
  // when a reference found ran past it.
  gsize resume() const { return MIN(text_from_, struct_from_); }
  // The next stretch starts by octets further on.
  void move(gsize by) {
    text_from_ -= by;
    struct_from_ -= by;
  }

 private:
  const std::string &name_;
  ScanJudge &judge_;
  ior::wire::StructScanner structs_;
  gsize text_from_ = 0, struct_from_ = 0;
};

// Read by blocks (a pipe, a device, a file that cannot be mapped): the
// buffer keeps what a candidate near its end may still need from one
// block to the next.
bool scan_binary_read(Source &src, const guint8 *head, gsize head_len, BinaryScan &scan) {
  std::vector<guint8> buf(kBlock + kKeep);
  memcpy(buf.data(), head, head_len);
  gsize held = head_len;
  guint64 base = 0;  // the input offset of buf[0]
  bool eof = false;
  while (!eof) {
    if (held < buf.size()) {
      gssize r = src.read(buf.data() + held, buf.size() - held);
      if (r < 0) return false;
      if (r == 0) eof = true;
      held += gsize(r);
      if (!eof && held < buf.size()) continue;
    }
    scan.scan(buf.data(), held, eof ? held : held - kKeep, base);
    gsize from = MIN(scan.resume(), held);
    memmove(buf.data(), buf.data() + from, held - from);
    held -= from;
    base += from;
    scan.move(from);
  }
  return true;
}

bool scan_binary(Source &src, const guint8 *head, gsize head_len, ScanJudge &judge) {
  BinaryScan scan(src.name(), judge);
  // A regular file: windows mapped one after the other, each with the
  // octets behind it that its candidates may need.
  if (src.size() > head_len && head_len == kBlock) {
    guint64 at = 0;
    while (at < src.size()) {
      gsize n = gsize(MIN(guint64(kWindow + kKeep), src.size() - at));
      const guint8 *w = src.map(at, n);
      if (!w) break;
      bool last = at + n == src.size();
      scan.scan(w, n, last ? n : kWindow, at);
      Source::unmap(w, n);
      if (last) return true;
      at += kWindow;
      scan.move(kWindow);
    }
    // Nothing mapped: read as from a pipe.
    if (at != 0) {
      ior::report(ior::Grade::kError, src.name(), "cannot map the file at octet " + std::to_string(at));
      src.set_failed();
      return false;
    }
  }
  return scan_binary_read(src, head, head_len, scan);
}

// What an input holds, from its first octets: a capture by its magic
// number, octets when a NUL is among them, else text.
Kind guess_kind(const guint8 *head, gsize n) {
  if (scan_capture_magic(head, n)) return Kind::kCapture;
  return memchr(head, 0, n) ? Kind::kBinary : Kind::kText;
}

// An input to scan: open, or what kept it from being opened.
struct Input {
  std::string name;
  int fd = -1;
  guint64 size = 0;  // of a regular file
  std::string error;
};

// The inputs in the order they are scanned: the paths given, and with -r
// the files below each directory, depth first, in name order (so that
// two runs over the same tree agree).
class InputWalk {
 public:
  InputWalk(std::vector<std::string> paths, bool recursive) : recursive_(recursive) {
    frames_.push_back({std::move(paths), 0, true});
  }
  // The next input; FALSE at the end.
  bool next(Input *in);

 private:
  struct Frame {
    std::vector<std::string> paths;
    gsize at;
    bool given;  // the paths of the command line
  };
  std::vector<Frame> frames_;
  bool recursive_;
};

bool InputWalk::next(Input *in) {
  while (!frames_.empty()) {
    Frame &f = frames_.back();
    if (f.at == f.paths.size()) {
      frames_.pop_back();
      continue;
    }
    std::string path = f.paths[f.at++];
    struct stat st;
    // Links are not followed into directories: a loop would never end.
    if (!f.given && lstat(path.c_str(), &st) == 0 &&
        (S_ISLNK(st.st_mode) || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))))
      continue;
    bool stdin_input = f.given && path == "-";
    *in = {stdin_input ? "(stdin)" : path, -1, 0, ""};
    int fd = stdin_input ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      in->error = std::string("cannot open: ") + g_strerror(errno);
      return true;
    }
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      if (!recursive_) {
        in->error = "is a directory (-r scans the files in it)";
        return true;
      }
      DIR *dir = opendir(path.c_str());
      if (!dir) {
        *in = {path, -1, 0, std::string("cannot read the directory: ") + g_strerror(errno)};
        return true;
      }
      std::vector<std::string> names;
      while (struct dirent *e = readdir(dir))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
      closedir(dir);
      std::sort(names.begin(), names.end());
      for (std::string &n : names) n = path + (path.ends_with('/') ? "" : "/") + n;
      frames_.push_back({std::move(names), 0, false});
      continue;
    }
    in->fd = fd;
    in->size = S_ISREG(st.st_mode) ? guint64(st.st_size) : 0;
    return true;
  }
  return false;
}

// Scans one input: TRUE when it could not be read.
bool scan_input(const Input &in, Kind as, ScanJudge &judge) {
  if (in.fd < 0) {
    ior::report(ior::Grade::kError, in.name, in.error);
    return true;
  }
  Source src(in.fd, in.name, in.size, &judge.output());
  // The first block says what the input is.
  auto head = std::make_unique_for_overwrite<guint8[]>(kBlock);
  gsize n = 0;
  while (n < kBlock) {
    gssize r = src.read(head.get() + n, kBlock - n);
    if (r < 0) return true;
    if (r == 0) break;
    n += gsize(r);
  }
  Kind kind = as == Kind::kGuess ? guess_kind(head.get(), n) : as;
  switch (kind) {
    case Kind::kCapture:
      if (!scan_capture(
              in.name, head.get(), n, [&](guint8 *to, gsize len) { return src.read(to, len); }, judge))
        src.set_failed();
      break;
    case Kind::kBinary:
      scan_binary(src, head.get(), n, judge);
      break;
    default:
      scan_text(src, head.get(), n, judge);
      break;
  }
  judge.output().input_done();
  return src.failed();
}

}  // namespace

int ior_cmd_scan(int argc, char **argv) {
  ScanOptions opts;
  const GOptionEntry entries[] = {
      {"ior", 0, 0, G_OPTION_ARG_NONE, &opts.ior,
       "Only the references, stringified, each distinct one once (for 'ior check' and the other commands)",
       nullptr},
      {"json", 0, 0, G_OPTION_ARG_NONE, &opts.json,
       "One JSON object per reference, one a line: its place and decode --json's members", nullptr},
      {"unique", 0, 0, G_OPTION_ARG_NONE, &opts.unique,
       "Each distinct reference once, with how often it was found and its first and last place", nullptr},
      {"recursive", 'r', 0, G_OPTION_ARG_NONE, &opts.recursive, "Scan the files in a directory, and below it",
       nullptr},
      {"as", 0, 0, G_OPTION_ARG_STRING, &opts.as,
       "Read every input as text, binary or capture, whatever its first octets say", "KIND"},
      {"jobs", 'j', 0, G_OPTION_ARG_INT, &opts.jobs,
       "Scan up to N inputs at once; the output is the same as one at a time (default 1)", "N"},
      {}};
  GOptionContext *ctx = g_option_context_new("FILE… - every reference in logs, files and network captures");
  g_option_context_set_summary(
      ctx,
      "Finds object references wherever they are and says where each one was.\n"
      "Text (logs, mails, XML, JSON): IOR: runs in any case anywhere in a line, and\n"
      "corbaloc: and corbaname: URLs, at FILE:LINE:COLUMN; a reference wrapped over\n"
      "lines that go on with hex digits alone (after the same '> ' prefix, or\n"
      "indented) is joined when the join reads whole. Binary files: stringified\n"
      "runs, and CDR references by their structure (a repository id with its\n"
      "length, then profiles), at FILE@OFFSET. Captures (pcap, pcapng): GIOP over\n"
      "TCP, streams reassembled, fragments joined; references from forwards and\n"
      "by structure from every Request and Reply body, with the frame, time,\n"
      "addresses, message, request id and operation. A file's kind is found from\n"
      "its first octets (a capture's magic number; a NUL means binary; else\n"
      "text). FILE - is standard input. A reference cut short is reported as cut,\n"
      "with where it stops. With --jobs, several files are scanned at once and\n"
      "the output is the same as one at a time, in the same order.");
  g_option_context_set_description(ctx,
                                   "Exit status: 0 a reference found, 1 none (or the output could not be\n"
                                   "written), 2 usage or an input that cannot be read (as grep).\n\n"
                                   "Examples:\n"
                                   "  ior scan app.log\n"
                                   "  ior scan --ior traffic.pcap | ior check\n"
                                   "  ior scan -r --unique /var/log/orb mail.txt\n"
                                   "  ior scan -j 8 --ior /var/log/orb/*.log\n"
                                   "  ior scan --json core.1234 | jq .type_id\n");
  g_option_context_add_main_entries(ctx, entries, nullptr);
  int status = IOR_EXIT_OK;
  Kind as = Kind::kGuess;
  if (!ior_options_parse(ctx, &argc, &argv)) {
    status = IOR_EXIT_USAGE;
  } else if (opts.ior + opts.json + opts.unique > 1) {
    ior::report_plain("--ior, --json and --unique do not go together");
    status = IOR_EXIT_USAGE;
  } else if (opts.as && strcmp(opts.as, "text") && strcmp(opts.as, "binary") && strcmp(opts.as, "capture")) {
    ior::report_plainf("--as '%s' is none of text, binary, capture", opts.as);
    status = IOR_EXIT_USAGE;
  } else if (opts.jobs < 1 || opts.jobs > kMaxJobs) {
    ior::report_plainf("--jobs %d is not between 1 and %d", opts.jobs, kMaxJobs);
    status = IOR_EXIT_USAGE;
  } else if (argc < 2) {
    ior::report_plain("no FILE to scan (- for standard input)");
    status = IOR_EXIT_USAGE;
  } else {
    if (opts.as) as = opts.as[0] == 't' ? Kind::kText : opts.as[0] == 'b' ? Kind::kBinary : Kind::kCapture;
    ScanMode mode = opts.ior ? ScanMode::kIor : opts.json ? ScanMode::kJson
                                            : opts.unique ? ScanMode::kUnique
                                                          : ScanMode::kLines;
    ScanOutput out(mode);
    InputWalk walk(std::vector<std::string>(argv + 1, argv + argc), opts.recursive);
    auto next = [&]() -> ScanWork {
      Input in;
      if (!walk.next(&in)) return {};
      return [in, as, mode](ScanSink &sink) {
        ScanJudge judge(mode, &sink);
        return scan_input(in, as, judge);
      };
    };
    bool unreadable = scan_in_jobs(unsigned(opts.jobs), next, out);
    out.finish();
    status = unreadable ? IOR_EXIT_USAGE : out.references() ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_free(opts.as);
  g_option_context_free(ctx);
  return status;
}
