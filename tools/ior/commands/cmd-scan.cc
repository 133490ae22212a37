// ior scan: every reference in logs, files and network captures.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/commands.h"
#include "commands/scan-capture.h"
#include "commands/scan-jobs.h"
#include "commands/scan-judge.h"
#include "commands/scan-output.h"
#include "commands/scan-source.h"
#include "commands/scan-text.h"
#include "common/report.h"
#include "input/capture-file.h"
#include "input/text-scan.h"
#include "wire/struct-scan.h"

namespace {

enum class Kind { kGuess, kText, kBinary, kCapture };

// Inputs scanned at once, at most, and by default (fewer where there are
// fewer processors).
constexpr int kMaxJobs = 256;
constexpr int kDefaultJobs = 8;
// --jobs not given.
constexpr gint kJobsUnset = G_MININT;
struct ScanOptions {
  gboolean ior = FALSE, json = FALSE, unique = FALSE, recursive = FALSE;
  char *as = nullptr;
  gint jobs = kJobsUnset;
};

ScanPlace offset_place(const std::string &name, guint64 offset) {
  return {name + "@" + std::to_string(offset), "", {{"input", name}, {"offset", "", gint64(offset), true}}};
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
bool scan_binary_read(ScanSource &src, const guint8 *head, gsize head_len, BinaryScan &scan) {
  std::vector<guint8> buf(kScanBlock + kKeep);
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

bool scan_binary(ScanSource &src, const guint8 *head, gsize head_len, ScanJudge &judge) {
  BinaryScan scan(src.name(), judge);
  // A regular file: windows mapped one after the other, each with the
  // octets behind it that its candidates may need.
  if (src.maps_behind(head_len)) {
    guint64 at = 0;
    while (at < src.size()) {
      gsize n = gsize(MIN(guint64(kScanWindow + kKeep), src.size() - at));
      const guint8 *w = src.map(at, n);
      if (!w) break;
      bool last = at + n == src.size();
      scan.scan(w, n, last ? n : kScanWindow, at);
      ScanSource::unmap(w, n);
      if (last) return true;
      at += kScanWindow;
      scan.move(kScanWindow);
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
  if (CaptureReader::is_capture(head, n)) return Kind::kCapture;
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

// Scans one input, a text file in up to `pieces` pieces at once: TRUE
// when it could not be read.
bool scan_input(const Input &in, Kind as, unsigned pieces, ScanJudge &judge) {
  if (in.fd < 0) {
    ior::report(ior::Grade::kError, in.name, in.error);
    return true;
  }
  ScanSource src(in.fd, in.name, in.size, &judge.output());
  // The first block says what the input is.
  auto head = std::make_unique_for_overwrite<guint8[]>(kScanBlock);
  gsize n = 0;
  while (n < kScanBlock) {
    gssize r = src.read(head.get() + n, kScanBlock - n);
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
      if (!scan_text(src, head.get(), n, judge, pieces)) src.set_failed();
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
       "Scan up to N inputs at once, or a single large text file in N pieces at once; the output is the same as one "
       "at a time (default: the processors, at most 8)",
       "N"},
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
      "with where it stops. With --jobs, several files are scanned at once, or\n"
      "one large text file in pieces, and the output is the same as one scan's.");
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
  } else if (opts.jobs != kJobsUnset && (opts.jobs < 1 || opts.jobs > kMaxJobs)) {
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
    unsigned jobs =
        opts.jobs != kJobsUnset ? unsigned(opts.jobs) : unsigned(MIN(g_get_num_processors(), guint(kDefaultJobs)));
    // One file is scanned in pieces; several, one file a job.
    bool one_file = argc == 2 && !g_file_test(argv[1], G_FILE_TEST_IS_DIR);
    unsigned pieces = one_file ? jobs : 1;
    InputWalk walk(std::vector<std::string>(argv + 1, argv + argc), opts.recursive);
    auto next = [&]() -> ScanWork {
      Input in;
      if (!walk.next(&in)) return {};
      return [in, as, mode, pieces](ScanSink &sink) {
        ScanJudge judge(mode, &sink);
        return scan_input(in, as, pieces, judge);
      };
    };
    bool unreadable = scan_in_jobs(one_file ? 1 : jobs, next, out);
    out.finish();
    status = unreadable ? IOR_EXIT_USAGE : out.references() ? IOR_EXIT_OK : IOR_EXIT_BAD_INPUT;
  }
  g_free(opts.as);
  g_option_context_free(ctx);
  return status;
}
