/* References found by their structure inside octets of no known layout (a
 * core dump, a CDR blob, a GIOP message body): a CDR string holding a
 * repository id ("IDL:", "RMI:", "DCE:", "LOCAL:") with its length before
 * it, then a sequence of profiles. The framing of a candidate (the string,
 * the count, each profile's tag and length) only says how many octets to
 * hand on; the walk (wire/walk.h) alone judges them. */
#ifndef IOR_WIRE_STRUCT_SCAN_H
#define IOR_WIRE_STRUCT_SCAN_H

#include <cstring>
#include <optional>
#include <vector>

#include <glib.h>

#include "common/colon-search.h"
#include "wire/tree.h"

namespace ior::wire {

// A candidate is framed over at most this many octets: a larger one is not
// looked for, so that the work for each candidate stays bounded however
// candidates overlap.
inline constexpr gsize kMaxStructured = 64 * 1024;

struct StructRef {
  gsize offset;  // of the type id's length field in the octets scanned
  gsize length;  // octets of the reference there, from that field
  bool little;
  // The reference as an encapsulation: a byte-order octet, three octets of
  // padding, then the octets found (so that its ulongs fall on the same
  // multiples of four as where it was found). Valid during the callback.
  const guint8 *encaps;
  gsize encaps_len;
  const Tree *tree;  // the walk of encaps
};

enum class StructVerdict : guint8 { kFound, kCut, kRefused };

class StructScanner {
 public:
  // origin: where CDR alignment counts from, as the offset of the first
  // octet scanned from it (a GIOP body: its place in the message); none
  // when it is not known (a file), where each length field is taken to be
  // aligned where it lies.
  explicit StructScanner(std::optional<gsize> origin = std::nullopt) : origin_(origin) {}

  // Scans for candidates whose length field starts in data[from, limit),
  // reading up to data + len for their octets. A caller that holds
  // kMaxStructured octets behind limit (or the data's end) sees every
  // candidate judged. Each goes to seen(verdict, const StructRef &): a
  // reference the walk reads whole (kFound), one whose framing runs past
  // the end of the data (kCut, with length the octets there are), one the
  // walk refuses (kRefused, the tree saying why). Returns the offset where
  // a scan of the octets that follow should start: past the last
  // reference found, so that no candidate inside one is framed again.
  template <class Seen>
  gsize scan(const guint8 *data, gsize len, gsize from, gsize limit, Seen seen);

 private:
  enum class Frame : guint8 { kNone, kWhole, kCut };
  // Frames the candidate whose length field is at data + at, in the byte
  // order given: kWhole with *end one past its last profile.
  Frame frame(const guint8 *data, gsize len, gsize at, bool little, gsize *end) const;
  // The octets from the length field to end, as an encapsulation, walked.
  const StructRef &walk(const guint8 *data, gsize at, gsize end, bool little);
  // The offset of the first octet of a repository id whose prefix ends at
  // the colon at data + colon; 0 when none does.
  static gsize id_start(const guint8 *data, gsize colon);

  std::optional<gsize> origin_;
  std::vector<guint8> scratch_;
  Tree tree_;
  StructRef ref_{};
};

template <class Seen>
gsize StructScanner::scan(const guint8 *data, gsize len, gsize from, gsize limit, Seen seen) {
  gsize next = from;
  gsize i = from;
  // A length field starting before limit has its prefix's colon by limit + 9.
  gsize colons = MIN(len, limit + 9);
  while (i < colons) {
    gsize colon = ior::find_prefix_colon(data, colons, i);
    if (colon == colons) break;
    i = colon + 1;
    gsize start = id_start(data, colon);
    if (start < 4 || start - 4 < next || start - 4 >= limit) continue;
    gsize at = start - 4;
    if (origin_ && (*origin_ + at) % 4) continue;
    for (bool little : {true, false}) {
      gsize end = 0;
      Frame f = frame(data, len, at, little, &end);
      if (f == Frame::kNone) continue;
      if (f == Frame::kCut) {
        ref_ = {at, len - at, little, nullptr, 0, nullptr};
        seen(StructVerdict::kCut, ref_);
        break;
      }
      const StructRef &r = walk(data, at, end, little);
      if (r.tree->ok()) {
        seen(StructVerdict::kFound, r);
        next = i = end;
      } else {
        seen(StructVerdict::kRefused, r);
      }
      break;
    }
  }
  return MAX(next, limit);
}

}  // namespace ior::wire

#endif
