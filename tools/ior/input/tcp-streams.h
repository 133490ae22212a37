/* TCP streams put back together from a capture's segments, each
 * direction of a connection on its own: segments out of order are held
 * until the gap before them fills, retransmitted octets are passed over,
 * overlaps trimmed. A stream captured from its middle starts at its first
 * segment seen. Memory is bounded by a cap on the streams open at once
 * (the one least lately used is closed to make room) and on the octets
 * held out of order, by a stream and by all (past it, the missing octets
 * are skipped):
 * each cap met is counted, for a note, never dropped silently. */
#ifndef IOR_INPUT_TCP_STREAMS_H
#define IOR_INPUT_TCP_STREAMS_H

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <glib.h>

#include "input/packet-decode.h"

// What a stream's octets go to, in order.
class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // gap: octets are missing before these (not captured, or skipped).
  virtual void data(const guint8 *p, gsize n, bool gap) = 0;
  // The stream ended (FIN, RST, made room for another, or the capture's end).
  virtual void close() = 0;
};

class TcpStreams {
 public:
  struct Limits {
    gsize max_streams = 16384;
    gsize max_held = 8 * 1024 * 1024;          // octets out of order, per stream
    gsize max_total_held = 64 * 1024 * 1024;   // the same, of all streams
  };
  // open(src, dst) makes the sink of a new stream.
  using Open = std::function<std::unique_ptr<StreamSink>(const Endpoint &src, const Endpoint &dst)>;
  TcpStreams(Open open, Limits limits) : open_(std::move(open)), limits_(limits) {}
  ~TcpStreams() { close_all(); }
  TcpStreams(const TcpStreams &) = delete;
  TcpStreams &operator=(const TcpStreams &) = delete;

  void segment(const TcpSegment &s);
  void close_all();

  gsize streams_evicted() const { return evicted_; }  // closed to make room
  gsize gaps_skipped() const { return skipped_; }     // held octets past the cap

 private:
  struct Key {
    Endpoint src, dst;
    bool operator==(const Key &o) const { return src == o.src && dst == o.dst; }
  };
  struct KeyHash {
    gsize operator()(const Key &k) const;
  };
  struct Held {
    std::string octets;
    guint32 wire_len;
  };
  struct Stream {
    std::unique_ptr<StreamSink> sink;
    guint64 next = 0;      // position of the next octet to deliver
    guint32 isn = 0;       // the sequence number of position 0
    bool gap = false;      // octets missing before the next delivered
    std::map<guint64, Held> held;
    gsize held_octets = 0;
    std::list<Key>::iterator lru;
  };
  // Delivers octets at position pos (wire_len of them on the wire).
  void deliver(Stream &st, guint64 pos, const guint8 *p, gsize n, guint32 wire_len);
  // Delivers the held octets that follow on; when closing, or past the
  // cap, those behind a gap too.
  void drain(Stream &st, bool closing);
  void close(std::unordered_map<Key, Stream, KeyHash>::iterator it);

  Open open_;
  Limits limits_;
  std::unordered_map<Key, Stream, KeyHash> streams_;
  std::list<Key> lru_;  // least lately used first
  gsize evicted_ = 0, skipped_ = 0;
  gsize total_held_ = 0;
};

#endif
