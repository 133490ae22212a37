#include "input/tcp-streams.h"

#include <functional>

gsize TcpStreams::KeyHash::operator()(const Key &k) const {
  guint64 h = 1469598103934665603ull;
  auto mix = [&h](const Endpoint &e) {
    for (int i = 0; i < (e.v6 ? 16 : 4); i++) h = (h ^ e.addr[i]) * 1099511628211ull;
    h = (h ^ e.port) * 1099511628211ull;
  };
  mix(k.src);
  mix(k.dst);
  return gsize(h);
}

void TcpStreams::deliver(Stream &st, guint64 pos, const guint8 *p, gsize n, guint32 wire_len) {
  // Octets before st.next were delivered already: a retransmission, or
  // the front of an overlap.
  guint64 end = pos + wire_len;
  if (end <= st.next) return;
  if (pos < st.next) {
    guint64 cut = st.next - pos;
    p += MIN(cut, guint64(n));
    n -= gsize(MIN(cut, guint64(n)));
    wire_len -= guint32(cut);
    pos = st.next;
  }
  if (n) st.sink->data(p, n, st.gap);
  st.gap = n < wire_len;  // the snap length cut the segment
  st.next = end;
}

void TcpStreams::drain(Stream &st, bool closing) {
  while (!st.held.empty()) {
    auto first = st.held.begin();
    if (first->first > st.next) {
      if (!closing && st.held_octets <= limits_.max_held && total_held_ <= limits_.max_total_held) return;
      // Past the cap, or at the stream's end: the missing octets will not
      // come.
      if (!closing) skipped_++;
      st.gap = true;
      st.next = first->first;
    }
    Held h = std::move(first->second);
    guint64 pos = first->first;
    st.held_octets -= h.octets.size();
    total_held_ -= h.octets.size();
    st.held.erase(first);
    deliver(st, pos, reinterpret_cast<const guint8 *>(h.octets.data()), h.octets.size(), h.wire_len);
  }
}

void TcpStreams::segment(const TcpSegment &s) {
  Key key{s.src, s.dst};
  auto it = streams_.find(key);
  if (it == streams_.end()) {
    if (!s.len && (s.fin || s.rst)) return;
    if (streams_.size() >= limits_.max_streams) {
      evicted_++;
      close(streams_.find(lru_.front()));
    }
    it = streams_.emplace(key, Stream{}).first;
    Stream &st = it->second;
    st.sink = open_(s.src, s.dst);
    // A SYN takes one sequence number; a stream seen from its middle
    // starts at its first segment.
    st.isn = s.seq + (s.syn ? 1 : 0);
    st.lru = lru_.insert(lru_.end(), key);
  } else {
    lru_.splice(lru_.end(), lru_, it->second.lru);
  }
  Stream &st = it->second;
  guint32 seq = s.seq + (s.syn ? 1 : 0);
  guint32 wire = MAX(s.wire_len, guint32(s.len));
  if (wire) {
    // Positions count from the stream's start; a sequence number is read
    // as the nearest one to the next expected (they wrap at 2^32).
    auto delta = gint32(seq - guint32(st.isn + st.next));
    if (delta < 0 && guint64(-gint64(delta)) > st.next) delta = -gint32(st.next);
    guint64 pos = guint64(gint64(st.next) + delta);
    if (pos <= st.next) {
      deliver(st, pos, s.payload, s.len, wire);
      drain(st, false);
    } else {
      auto [h, added] = st.held.try_emplace(pos, Held{std::string(reinterpret_cast<const char *>(s.payload), s.len), wire});
      if (added) {
        st.held_octets += s.len;
        total_held_ += s.len;
      } else if (h->second.octets.size() < s.len) {
        // The same start again, longer: keep the longer.
        st.held_octets += s.len - h->second.octets.size();
        total_held_ += s.len - h->second.octets.size();
        h->second = {std::string(reinterpret_cast<const char *>(s.payload), s.len), wire};
      }
      drain(st, false);
    }
  }
  if (s.fin || s.rst) close(it);
}

void TcpStreams::close(std::unordered_map<Key, Stream, KeyHash>::iterator it) {
  Stream &st = it->second;
  // What is held behind a gap is delivered after it.
  drain(st, true);
  st.sink->close();
  lru_.erase(st.lru);
  streams_.erase(it);
}

void TcpStreams::close_all() {
  while (!streams_.empty()) close(streams_.find(lru_.front()));
}
