#include "net/giop-stream.h"

#include <cstring>

#include "common/text-escape.h"
#include "net/giop-locate.h"
#include "net/giop-request.h"

namespace {

constexpr guint8 kRequest = 0, kReply = 1, kLocateReply = 4, kFragment = 7;
constexpr guint8 kMoreFragments = 2;

guint32 load32(const guint8 *p, bool little);

// A GIOP header this framer takes: 1.0 to 1.3, a known type, flags with no
// bits but the byte order (and from 1.1 on, more fragments). ping's
// giop_header_parse refuses fragments, which are joined here.
bool header_ok(const guint8 *h, guint8 *type, bool *little, guint32 *size) {
  if (memcmp(h, "GIOP", 4) != 0 || h[4] != 1 || h[5] > 3) return false;
  *type = h[7];
  *little = h[6] & 1;
  *size = load32(h + 8, *little);
  // GIOP 1.0 has a byte-order boolean where 1.1 has flags; a type past
  // Fragment is no GIOP.
  return *type <= kFragment && (h[6] & ~(h[5] ? 3 : 1)) == 0 && !(h[5] == 0 && *type == kFragment);
}

guint32 load32(const guint8 *p, bool little) {
  guint32 v;
  memcpy(&v, p, 4);
  return little ? GUINT32_FROM_LE(v) : GUINT32_FROM_BE(v);
}

void put32(guint8 *p, guint32 v, bool little) {
  v = little ? GUINT32_TO_LE(v) : GUINT32_TO_BE(v);
  memcpy(p, &v, 4);
}

}  // namespace

void GiopStream::data(const guint8 *p, gsize n, bool gap) {
  if (gap) lost();
  buf_.insert(buf_.end(), p, p + n);
  frame();
  account();
  // Past the cap of all streams, this one lets go of what it holds.
  if (budget_ && budget_->held > budget_->max) {
    if (!budget_->passed_over++)
      on_note_("the TCP streams hold more than " + std::to_string(budget_->max >> 20) +
               " MiB of GIOP messages not yet whole, the cap: a stream that goes past it passes over what it holds");
    buf_.clear();
    pos_ = 0;
    joins_.clear();
    account();
  }
}

void GiopStream::account() {
  if (!budget_) return;
  gsize now = buf_.size() - pos_;
  for (const Join &j : joins_) now += j.octets.size();
  budget_->held = budget_->held - counted_ + now;
  counted_ = now;
}

void GiopStream::release() {
  if (!budget_) return;
  budget_->held -= counted_;
  counted_ = 0;
}

void GiopStream::lost() {
  gsize left = buf_.size() - pos_;
  if (left >= 12 && memcmp(buf_.data() + pos_, "GIOP", 4) == 0) message(buf_.data() + pos_, left, true);
  buf_.clear();
  pos_ = 0;
}

void GiopStream::finish() {
  lost();
  for (Join &j : joins_) emit(j.octets, true);
  joins_.clear();
  account();
}

void GiopStream::frame() {
  for (;;) {
    gsize left = buf_.size() - pos_;
    const guint8 *at = buf_.data() + pos_;
    if (left < 12) break;
    if (memcmp(at, "GIOP", 4) != 0) {
      // Searched for the next header: a stream picked up in the middle.
      const void *g = memmem(at, left, "GIOP", 4);
      pos_ = g ? gsize(static_cast<const guint8 *>(g) - buf_.data()) : buf_.size() - 3;
      continue;
    }
    guint8 type;
    bool little;
    guint32 size;
    if (!header_ok(at, &type, &little, &size)) {
      pos_ += 1;
      continue;
    }
    if (size > kMaxMessage - 12) {
      on_note_("a GIOP message of " + std::to_string(size) + " octets, more than the " +
               std::to_string(kMaxMessage >> 20) + " MiB a message is read to: passed over");
      pos_ += 4;
      continue;
    }
    if (left < 12 + gsize(size)) break;
    message(at, 12 + gsize(size), false);
    pos_ += 12 + gsize(size);
  }
  // Done octets are dropped once they are the larger part.
  if (pos_ > buf_.size() / 2) {
    buf_.erase(buf_.begin(), buf_.begin() + gsize(pos_));
    pos_ = 0;
  }
}

GiopStream::Join *GiopStream::join_for(guint8 minor, guint32 id) {
  for (Join &j : joins_)
    if (minor < 2 || j.request_id == id) return &j;
  return nullptr;
}

void GiopStream::emit(std::vector<guint8> &octets, bool cut) {
  GiopMessage m{octets[5], bool(octets[6] & 1), octets[7], octets.data(), octets.size(), cut};
  on_message_(m);
}

void GiopStream::message(const guint8 *p, gsize n, bool cut) {
  guint8 minor = p[5], type = p[7];
  bool little = p[6] & 1, more = minor >= 1 && (p[6] & kMoreFragments);
  // A 1.2 fragment, and every 1.2 message that can be fragmented, carries
  // its request id first.
  guint32 id = minor >= 2 && n >= 16 ? load32(p + 12, little) : 0;
  if (type == kFragment) {
    Join *j = join_for(minor, id);
    // A fragment of a message begun before the capture: nothing to join.
    if (!j) return;
    gsize skip = minor >= 2 ? 16 : 12;
    if (n > skip) {
      if (j->octets.size() + (n - skip) > kMaxMessage) {
        on_note_("the fragments of a GIOP message run past the " + std::to_string(kMaxMessage >> 20) +
                 " MiB a message is read to: the message is passed over");
        joins_.erase(joins_.begin() + (j - joins_.data()));
        return;
      }
      j->octets.insert(j->octets.end(), p + skip, p + n);
    }
    if (!more || cut) {
      std::vector<guint8> whole = std::move(j->octets);
      joins_.erase(joins_.begin() + (j - joins_.data()));
      put32(whole.data() + 8, guint32(whole.size() - 12), little);
      whole[6] &= guint8(~kMoreFragments);
      emit(whole, cut);
    }
    return;
  }
  if (more && !cut) {
    // GIOP 1.1 joins one message at a time: one begun before is cut.
    if (minor < 2) {
      for (Join &j : joins_) emit(j.octets, true);
      joins_.clear();
    }
    if (joins_.size() >= kMaxJoins) {
      on_note_("more than " + std::to_string(kMaxJoins) +
               " fragmented GIOP messages at once on one stream: the oldest is passed over");
      joins_.erase(joins_.begin());
    }
    joins_.push_back({id, std::vector<guint8>(p, p + n)});
    return;
  }
  GiopMessage m{minor, little, type, p, n, cut};
  on_message_(m);
}

namespace {

// A bounded reader of a message's header, aligned from the message's
// first octet as CDR counts in GIOP.
class HeaderReader {
 public:
  HeaderReader(const guint8 *p, gsize n, bool little) : p_(p), n_(n), little_(little) {}
  bool align(gsize a) {
    pos_ = (pos_ + a - 1) / a * a;
    return pos_ <= n_;
  }
  bool u32(guint32 *v) {
    if (!align(4) || n_ - pos_ < 4) return false;
    *v = load32(p_ + pos_, little_);
    pos_ += 4;
    return true;
  }
  bool skip(gsize k) {
    if (n_ - pos_ < k) return false;
    pos_ += k;
    return true;
  }
  bool octets(gsize *at, guint32 *len) {
    if (!u32(len) || n_ - pos_ < *len) return false;
    *at = pos_;
    pos_ += *len;
    return true;
  }
  bool service_contexts() {
    guint32 count;
    if (!u32(&count)) return false;
    for (guint32 i = 0; i < count; i++) {
      guint32 id, len;
      gsize at;
      if (!u32(&id) || !octets(&at, &len)) return false;
    }
    return true;
  }
  gsize pos() const { return pos_; }
  const guint8 *at(gsize k) const { return p_ + k; }

 private:
  const guint8 *p_;
  gsize n_, pos_ = 12;
  bool little_;
};

}  // namespace

GiopHeaderInfo giop_header_info(const GiopMessage &m) {
  GiopHeaderInfo info;
  HeaderReader r(m.octets, m.len, m.little);
  guint32 v;
  gsize at;
  guint32 len;
  if (m.type == kRequest) {
    if (m.minor < 2) {
      if (!r.service_contexts() || !r.u32(&info.request_id)) return info;
      info.has_request_id = true;
      if (!r.skip(m.minor == 1 ? 4 : 1) || !r.octets(&at, &len)) return info;
    } else {
      if (!r.u32(&info.request_id)) return info;
      info.has_request_id = true;
      if (!r.skip(4) || !r.align(2) || !r.skip(2)) return info;
      guint16 disc;
      memcpy(&disc, r.at(r.pos() - 2), 2);
      disc = m.little ? GUINT16_FROM_LE(disc) : GUINT16_FROM_BE(disc);
      // The target: a key, a profile, or a reference (whose octets the
      // structural scan reads like any other); only the first two are
      // passed over here.
      if (disc == 0) {
        if (!r.octets(&at, &len)) return info;
      } else if (disc == 1) {
        if (!r.u32(&v) || !r.octets(&at, &len)) return info;
      } else {
        return info;
      }
    }
    if (!r.octets(&at, &len)) return info;
    // The operation, up to its NUL.
    gsize n = len && *r.at(at + len - 1) == 0 ? len - 1 : len;
    info.operation = text_escape(r.at(at), n);
    if (m.minor < 2) {
      if (!r.octets(&at, &len)) return info;  // the principal
    } else if (!r.service_contexts()) {
      return info;
    }
  } else if (m.type == kReply) {
    if (m.minor < 2) {
      if (!r.service_contexts() || !r.u32(&info.request_id) || !r.u32(&info.status)) return info;
      info.has_request_id = info.has_status = true;
    } else {
      if (!r.u32(&info.request_id) || !r.u32(&info.status)) return info;
      info.has_request_id = info.has_status = true;
      if (!r.service_contexts()) return info;
    }
  } else if (m.type == kLocateReply) {
    if (!r.u32(&info.request_id) || !r.u32(&info.status)) return info;
    info.has_request_id = info.has_status = true;
  } else {
    return info;
  }
  // A 1.2 body begins on a multiple of eight, when there is one.
  gsize end = r.pos();
  if (m.minor >= 2 && m.type != kLocateReply && m.len > end) end = MIN((end + 7) / 8 * 8, m.len);
  info.body_offset = end;
  info.has_body = true;
  return info;
}

const char *giop_status_name(guint8 type, guint32 status) {
  if (type == kReply && status <= GIOP_REPLY_NEEDS_ADDRESSING_MODE) return giop_reply_status_name(status);
  if (type == kLocateReply) return giop_locate_status_name(status);
  return "unknown status";
}
