#include "wire/struct-scan.h"

#include "wire/walk.h"

namespace ior::wire {

namespace {

guint32 load(const guint8 *p, bool little) {
  guint32 v;
  memcpy(&v, p, 4);
  return little ? GUINT32_FROM_LE(v) : GUINT32_FROM_BE(v);
}

}  // namespace

gsize StructScanner::id_start(const guint8 *data, gsize colon) {
  auto is = [&](const char *prefix, gsize n) { return colon >= n && memcmp(data + colon - n, prefix, n) == 0; };
  if (is("IDL", 3) || is("RMI", 3) || is("DCE", 3)) return colon - 3;
  if (is("LOCAL", 5)) return colon - 5;
  return 0;
}

StructScanner::Frame StructScanner::frame(const guint8 *data, gsize len, gsize at, bool little, gsize *end) const {
  // Offsets below count from the length field, which lies on a multiple of
  // four; room is what the candidate may cover, limit the same from at.
  gsize room = MIN(len, at + kMaxStructured);
  gsize limit = room - at;
  // A part that ends at offset q + n, past the octets at hand: cut when it
  // ends past the data but within the bound, else no candidate.
  auto past = [&](gsize q, gsize n) {
    return q + n <= kMaxStructured && at + q + n > len ? Frame::kCut : Frame::kNone;
  };
  if (limit < 4) return past(0, 4);
  // The type id: a length that covers the prefix and a NUL, the NUL where
  // the length puts it and nowhere before.
  guint32 id_len = load(data + at, little);
  if (id_len < 6 || id_len > kMaxStructured) return Frame::kNone;
  if (id_len > limit - 4) return past(4, id_len);
  const guint8 *id = data + at + 4;
  if (id[id_len - 1] != 0 || memchr(id, 0, id_len - 1)) return Frame::kNone;
  gsize q = (4 + gsize(id_len) + 3) & ~gsize(3);
  if (q + 4 > limit) return past(q, 4);
  guint32 count = load(data + at + q, little);
  q += 4;
  // A sequence of no profiles is what any string followed by a zero looks
  // like; each profile takes eight octets at least.
  if (count == 0) return Frame::kNone;
  if (count > (limit - q) / 8 + 1) return past(q, gsize(count) * 8);
  for (guint32 k = 0; k < count; k++) {
    q = (q + 3) & ~gsize(3);
    if (q + 8 > limit) return past(q, 8);
    guint32 n = load(data + at + q + 4, little);
    q += 8;
    if (n > limit - q) return past(q, n);
    q += n;
  }
  *end = at + q;
  return Frame::kWhole;
}

const StructRef &StructScanner::walk(const guint8 *data, gsize at, gsize end, bool little) {
  gsize n = end - at;
  scratch_.assign(4 + n, 0);
  scratch_[0] = little ? 1 : 0;
  memcpy(scratch_.data() + 4, data + at, n);
  walk_into(&tree_, scratch_.data(), scratch_.size(), Detail::kSummary);
  ref_ = {at, n, little, scratch_.data(), scratch_.size(), &tree_};
  return ref_;
}

}  // namespace ior::wire
