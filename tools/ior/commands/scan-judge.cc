/*
 * Turns a candidate into octets, has them walked, and sends the result to the sink as found, cut
 * or refused. read() leaves the octets, the tree and the reason in members that run() uses
 * straight after, so a judge handles one candidate at a time. Candidates of the structural scan
 * bring their own tree and do not pass through read().
 */
#include "commands/scan-judge.h"

#include "common/errors.h"
#include "common/report.h"
#include "input/corbaname.h"
#include "input/text-octets.h"
#include "wire/walk.h"

namespace {

bool is_cut(const ior::wire::Tree &t) {
  return t.stop.reason == ior::wire::Reason::kTruncated || t.stop.reason == ior::wire::Reason::kPastContainer;
}

}  // namespace

// why_ is written only when the verdict is not kWhole; after a whole one it still holds an older
// reason.
RunVerdict ScanJudge::read(RunKind kind, std::string_view text) {
  if (kind == RunKind::kIor) {
    // An odd digit at the end is half an octet: the octets before it are
    // read, and cannot be whole.
    gsize digits = text.size() - 4;
    // For "IOR:" and 9 digits, digits is 9 and 4 octets are read; the ninth digit is dropped, and
    // the verdict is kCut even if those 4 walk well.
    octets_.resize(digits / 2);
    // The scanner has checked that every character is a hex digit.
    ior_hex_decode(text.data() + 4, digits / 2, octets_.data());
    ior::wire::walk_into(&tree_, octets_.data(), octets_.size(), ior::wire::Detail::kSummary);
    if (tree_.ok() && digits % 2 == 0) return RunVerdict::kWhole;
    why_ = tree_.ok() ? "an odd number of hex digits" : tree_.stop_message();
    return digits % 2 || is_cut(tree_) ? RunVerdict::kCut : RunVerdict::kRefused;
  }
  // A URL stands for the octets the module's writer makes of its
  // addresses; a corbaname: URL for its naming context's.
  std::string loc(text);
  GError *error = nullptr;
  if (kind == RunKind::kCorbaname) {
    std::string name;
    if (!ior_corbaname_split(loc.c_str(), &loc, &name, &error)) {
      why_ = error->message;
      g_error_free(error);
      return RunVerdict::kRefused;
    }
  }
  GBytes *octets = ior_text_octets(loc.c_str(), &error);
  if (!octets) {
    why_ = error->message;
    g_error_free(error);
    return RunVerdict::kRefused;
  }
  gsize n;
  auto *data = static_cast<const guint8 *>(g_bytes_get_data(octets, &n));
  octets_.assign(data, data + n);
  g_bytes_unref(octets);
  ior::wire::walk_into(&tree_, octets_.data(), octets_.size(), ior::wire::Detail::kSummary);
  // A URL is whole or refused, never cut, whatever stopped the walk.
  if (tree_.ok()) return RunVerdict::kWhole;
  why_ = tree_.stop_message();
  return RunVerdict::kRefused;
}

RunVerdict ScanJudge::run(RunKind kind, std::string_view text, const ScanPlace &place, const std::string &cut_at,
                          bool final) {
  RunVerdict v = read(kind, text);
  // An IOR passes no URL, so the find is keyed by its octets; a URL is keyed by its own text.
  if (v == RunVerdict::kWhole)
    out_->found(format_.make(place, octets_.data(), octets_.size(), tree_,
                             kind == RunKind::kIor ? std::string_view() : text));
  else if (final && v == RunVerdict::kCut)
    out_->cut(place.label, "it stops at " + cut_at + " (" + why_ + ")");
  else if (final)
    out_->refused(place.label, why_);
  return v;
}

// A cut candidate is described from ref.length alone; the other two verdicts need ref.tree.
void ScanJudge::structured(ior::wire::StructVerdict v, const ior::wire::StructRef &ref, const ScanPlace &place) {
  switch (v) {
    case ior::wire::StructVerdict::kFound:
      out_->found(format_.make(place, ref.encaps, ref.encaps_len, *ref.tree, {}));
      break;
    case ior::wire::StructVerdict::kCut:
      out_->cut(place.label, "its profiles run past the end of the data, " + std::to_string(ref.length) +
                                 " octets after its type id's length");
      break;
    case ior::wire::StructVerdict::kRefused:
      out_->refused(place.label, ref.tree->stop_message());
      break;
  }
}
