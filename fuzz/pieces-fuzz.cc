// Arbitrary text through `ior scan`'s text scanner twice: whole, and cut
// at line starts into pieces, each scanned by a scanner of its own that
// follows a run cut at its end into the next piece's lines (settle), the
// lines of the pieces before it added to its places. What the two record
// must be the same, call for call. The judge is a stand-in whose verdict
// depends on the run's text alone, so that joins, cut runs and refusals
// all come up; the walk's own verdicts are fuzzed elsewhere.
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "finding.h"

#include "input/text-scan.h"

namespace {

using Record = std::tuple<RunKind, std::string, guint64, gsize, guint64, gsize, bool>;

RunVerdict verdict(RunKind kind, std::string_view text) {
  guint32 h = 2166136261u;
  for (char c : text) h = (h ^ guint8(c)) * 16777619u;
  if (kind != RunKind::kIor) return h % 3 ? RunVerdict::kRefused : RunVerdict::kWhole;
  static constexpr RunVerdict kByHash[] = {RunVerdict::kWhole, RunVerdict::kCut, RunVerdict::kCut,
                                           RunVerdict::kRefused, RunVerdict::kWhole};
  return kByHash[h % 5];
}

// A scanner whose recorded runs go to out, their lines moved by base.
struct Scan {
  Scan(std::vector<Record> *out, guint64 base)
      : scanner([out, base](RunKind kind, std::string_view text, const TextPlace &p, bool final) {
          RunVerdict v = verdict(kind, text);
          if (v == RunVerdict::kWhole || final)
            out->emplace_back(kind, std::string(text), p.line + base, p.column, p.end_line + base, p.end_column,
                              final);
          return v;
        }) {}
  // text in pieces of `step` octets; settle: only while a run waits.
  void give(std::string_view text, gsize step, bool settle) {
    for (gsize at = 0; at < text.size(); at += step) {
      std::string_view part = text.substr(at, step);
      if (!settle) {
        scanner.feed(part.data(), part.size());
      } else if (!scanner.settle(part.data(), part.size())) {
        return;
      }
    }
  }
  TextScanner scanner;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  iop_fuzz::install_finding_handler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const guint8 *data, size_t size) {
  // Three octets choose where the pieces are cut and how the text is
  // handed over; the rest is the text.
  if (size < 3) return 0;
  std::string_view text(reinterpret_cast<const char *>(data + 3), size - 3);
  gsize step = 1 + data[2] % 64;

  std::vector<Record> whole;
  {
    Scan s(&whole, 0);
    s.scanner.feed(text.data(), text.size());
    s.scanner.finish();
  }

  // Piece starts: behind the first newline at or after each share.
  std::vector<gsize> starts{0};
  for (guint8 share : {data[0], data[1]}) {
    gsize nl = text.find('\n', text.size() * share / 256);
    if (nl != std::string_view::npos && nl + 1 < text.size() && nl + 1 > starts.back()) starts.push_back(nl + 1);
  }
  std::vector<Record> pieces;
  guint64 base = 0;
  for (gsize k = 0; k < starts.size(); k++) {
    gsize end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    Scan s(&pieces, base);
    s.give(text.substr(starts[k], end - starts[k]), step, false);
    guint64 lines = s.scanner.lines();
    if (end < text.size() && s.scanner.pending()) s.give(text.substr(end), step, true);
    s.scanner.finish();
    base += lines;
  }
  if (pieces != whole) iop_fuzz::finding("the pieces record what one scanner does not");
  return 0;
}
