#include "commands/scan-text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "common/report.h"
#include "input/text-scan.h"

namespace {

// A file is cut into pieces of this many octets at least.
constexpr guint64 kMinPiece = 4 * kScanBlock;
// What a piece holds, at most, before its turn (one run more than that
// when a single one is larger).
constexpr gsize kHeldCap = 4 * kScanBlock;

// A run judged and recorded at its place.
RunVerdict judge_at(ScanJudge &judge, const std::string &name, RunKind kind, std::string_view text,
                    const TextPlace &p, bool final) {
  std::string label = name + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
  ScanPlace place{label,
                  "",
                  {{"input", name}, {"line", "", gint64(p.line), true}, {"column", "", gint64(p.column), true}}};
  return judge.run(kind, text, place, std::to_string(p.end_line) + ":" + std::to_string(p.end_column), final);
}

// An input that is not mapped (a pipe, a device, a short file), by one
// scanner, block by block.
bool scan_stream(ScanSource &src, const guint8 *head, gsize head_len, ScanJudge &judge) {
  TextScanner scanner([&](RunKind kind, std::string_view text, const TextPlace &p, bool final) {
    return judge_at(judge, src.name(), kind, text, p, final);
  });
  scanner.feed(reinterpret_cast<const char *>(head), head_len);
  auto block = std::make_unique_for_overwrite<guint8[]>(kScanBlock);
  for (;;) {
    gssize r = src.read(block.get(), kScanBlock);
    if (r < 0) return false;
    if (r == 0) break;
    scanner.feed(reinterpret_cast<const char *>(block.get()), gsize(r));
  }
  scanner.finish();
  return true;
}

// Whose turn it is to write, and the lines of the pieces that have.
class Turns {
 public:
  bool mine(unsigned k) const { return turn_.load(std::memory_order_acquire) == k; }
  // Waits for piece k's turn: the lines before it.
  guint64 wait(unsigned k) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return mine(k); });
    return lines_;
  }
  // The piece whose turn it was has written all, from so many lines.
  void pass(guint64 lines) {
    std::lock_guard<std::mutex> hold(lock_);
    lines_ += lines;
    turn_.fetch_add(1, std::memory_order_release);
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::atomic<unsigned> turn_ = 0;
  guint64 lines_ = 0;
};

// One piece: [begin, end) of the file, and behind end as far as a run cut
// there goes on. The first piece starts with the octets read already.
class Piece {
 public:
  Piece(ScanSource &src, ScanJudge &judge, Turns &turns, unsigned k, guint64 begin, guint64 end)
      : src_(src), judge_(judge), turns_(turns), k_(k), begin_(begin), end_(end),
        scanner_([this](RunKind kind, std::string_view text, const TextPlace &p, bool final) {
          return run(kind, text, p, final);
        }) {}

  // FALSE when the piece could not be read.
  bool scan(const guint8 *head = nullptr, gsize head_len = 0) {
    give(head, head_len, false);
    bool ok = feed(begin_ + head_len, end_, false);
    guint64 lines = scanner_.lines();
    if (ok && end_ < src_.size() && scanner_.pending()) ok = feed(end_, src_.size(), true);
    scanner_.finish();
    if (!turn_) take_turn();
    if (!error_.empty()) ior::report(ior::Grade::kError, src_.name(), error_);
    src_.flush_and_show();
    turns_.pass(lines);
    return ok;
  }

 private:
  struct Held {
    RunKind kind;
    std::string text;
    TextPlace place;
    bool final;
  };

  // Whether it is the piece's turn to write; what it held is written as
  // the turn comes.
  bool my_turn() {
    if (!turn_ && turns_.mine(k_)) take_turn();
    return turn_;
  }

  RunVerdict run(RunKind kind, std::string_view text, const TextPlace &p, bool final) {
    if (my_turn()) return write(kind, text, p, final);
    RunVerdict v = reader_.read(kind, text);
    if (v == RunVerdict::kWhole || final) {
      held_.push_back({kind, std::string(text), p, final});
      held_size_ += sizeof(Held) + text.size();
      if (held_size_ >= kHeldCap) take_turn();
    }
    return v;
  }

  RunVerdict write(RunKind kind, std::string_view text, TextPlace p, bool final) {
    p.line += base_;
    p.end_line += base_;
    return judge_at(judge_, src_.name(), kind, text, p, final);
  }

  void take_turn() {
    base_ = turns_.wait(k_);
    turn_ = true;
    for (Held &h : held_) write(h.kind, h.text, h.place, h.final);
    held_ = {};
    held_size_ = 0;
  }

  // [from, to) of the file through windows, to the scanner (settle: only
  // while a run waits). FALSE on a read error.
  bool feed(guint64 from, guint64 to, bool settle) {
    static const guint64 page = guint64(sysconf(_SC_PAGESIZE));
    std::unique_ptr<guint8[]> block;
    for (guint64 at = from; at < to;) {
      guint64 start = at - at % page;
      gsize n = gsize(MIN(guint64(kScanWindow), to - start));
      const guint8 *w = src_.map_aside(start, n);
      bool more;
      if (w) {
        more = give(w + (at - start), n - gsize(at - start), settle);
        ScanSource::unmap(w, n);
        at = start + n;
      } else {
        // A window that cannot be mapped is read.
        if (!block) block = std::make_unique_for_overwrite<guint8[]>(kScanBlock);
        gssize r = pread(src_.fd(), block.get(), gsize(MIN(guint64(kScanBlock), to - at)), off_t(at));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
          error_ = r < 0 ? std::string("cannot read: ") + g_strerror(errno) : "the file grew shorter while it was read";
          src_.set_failed();
          return false;
        }
        more = give(block.get(), gsize(r), settle);
        at += guint64(r);
      }
      if (my_turn()) src_.flush_and_show();
      if (!more) break;
    }
    return true;
  }

  bool give(const guint8 *data, gsize n, bool settle) {
    const char *text = reinterpret_cast<const char *>(data);
    if (settle) return scanner_.settle(text, n);
    scanner_.feed(text, n);
    return true;
  }

  ScanSource &src_;
  ScanJudge &judge_;
  Turns &turns_;
  unsigned k_;
  guint64 begin_, end_;
  TextScanner scanner_;
  // Reads the runs found before the piece's turn, recording nothing.
  ScanJudge reader_{ScanMode::kIor, nullptr};
  bool turn_ = false;
  guint64 base_ = 0;  // the lines of the pieces before it
  std::vector<Held> held_;
  gsize held_size_ = 0;
  std::string error_;
};

// Where the pieces start: each just behind the first newline at or after
// its share of the file, found by reading no further than the next share
// (a file without newlines is one piece).
std::vector<guint64> piece_starts(const ScanSource &src, unsigned pieces) {
  std::vector<guint64> starts{0};
  std::vector<guint8> buf(64 * 1024);
  const guint64 size = src.size();
  for (unsigned k = 1; k < pieces; k++) {
    guint64 from = size / pieces * k - 1, stop = MIN(size, size / pieces * (k + 1));
    while (from < stop) {
      gssize r = pread(src.fd(), buf.data(), gsize(MIN(guint64(buf.size()), size - from)), off_t(from));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return starts;
      if (const void *nl = memchr(buf.data(), '\n', gsize(r))) {
        guint64 start = from + guint64(static_cast<const guint8 *>(nl) - buf.data()) + 1;
        if (start > starts.back() && start < size) starts.push_back(start);
        break;
      }
      from += guint64(r);
    }
  }
  return starts;
}

bool scan_pieces(ScanSource &src, const guint8 *head, gsize head_len, ScanJudge &judge, unsigned pieces) {
  std::vector<guint64> starts = piece_starts(src, pieces);
  Turns turns;
  std::vector<std::unique_ptr<Piece>> all;
  for (gsize k = 0; k < starts.size(); k++)
    all.push_back(std::make_unique<Piece>(src, judge, turns, unsigned(k), starts[k],
                                          k + 1 < starts.size() ? starts[k + 1] : src.size()));
  // The diagnostics of every piece go where this thread's go.
  ior::ReportSink *sink = ior::current_thread_sink();
  std::vector<char> ok(all.size());
  std::vector<std::thread> threads;
  for (gsize k = 1; k < all.size(); k++)
    threads.emplace_back([&, k] {
      ior::set_thread_sink(sink);
      ok[k] = all[k]->scan();
      ior::set_thread_sink(nullptr);
    });
  ok[0] = all[0]->scan(head, head_len);
  for (std::thread &t : threads) t.join();
  return std::find(ok.begin(), ok.end(), 0) == ok.end();
}

}  // namespace

bool scan_text(ScanSource &src, const guint8 *head, gsize head_len, ScanJudge &judge, unsigned pieces) {
  // A regular file is read through windows mapped one after the other: no
  // copy into a buffer, and no more of the file held at once than a window
  // a piece.
  if (src.maps_behind(head_len)) {
    guint64 most = MAX(guint64(1), src.size() / kMinPiece);
    return scan_pieces(src, head, head_len, judge, unsigned(MIN(guint64(pieces), most)));
  }
  return scan_stream(src, head, head_len, judge);
}
