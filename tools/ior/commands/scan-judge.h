/* The judge of every candidate `ior scan` meets: the walk reads its octets,
 * and what it says decides whether the candidate is a reference, one cut
 * short, or none; the outcome goes to the output. */
#ifndef IOR_SCAN_JUDGE_H
#define IOR_SCAN_JUDGE_H

#include <string>
#include <string_view>
#include <vector>

#include "commands/scan-output.h"
#include "input/text-scan.h"
#include "wire/struct-scan.h"
#include "wire/tree.h"

class ScanJudge {
 public:
  ScanJudge(ScanMode mode, ScanSink *out) : format_(mode), out_(out) {}

  // A stringified run or URL found in text. final as for TextScanner's
  // judge: only a final verdict records a candidate that does not read.
  // cut_at names where a cut one stops.
  RunVerdict run(RunKind kind, std::string_view text, const ScanPlace &place, const std::string &cut_at,
                 bool final);
  // What run() would say of it, recording nothing.
  RunVerdict read(RunKind kind, std::string_view text);
  // A candidate of the structural scan.
  void structured(ior::wire::StructVerdict v, const ior::wire::StructRef &ref, const ScanPlace &place);

  ScanSink &output() { return *out_; }

 private:
  ScanFormat format_;
  ScanSink *out_;
  // What read() read: the octets, the walk's tree of them, and why they
  // are no reference.
  ior::wire::Tree tree_;
  std::vector<guint8> octets_;
  std::string why_;
};

#endif
