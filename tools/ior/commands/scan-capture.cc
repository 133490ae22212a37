/*
 * Searches the TCP traffic of a capture for references. Each packet's segment goes to streams_,
 * which opens a Sink for each direction of a connection; the Sink's framer cuts the octets into
 * GIOP messages, and message() looks through each one for text and structural candidates and
 * passes them to the judge. The two directions of a connection share a table of pending requests,
 * so that a reply can be shown with the operation it answers. packet_ ties a message to a frame
 * and a time, so it is set before a segment is fed in, and finish() has to follow the last packet.
 */
#include "commands/scan-capture.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "common/report.h"
#include "input/capture-file.h"
#include "input/packet-decode.h"
#include "input/tcp-streams.h"
#include "input/text-scan.h"
#include "net/giop-locate.h"
#include "net/giop-request.h"
#include "net/giop-stream.h"
#include "wire/struct-scan.h"

namespace {

constexpr guint8 kRequest = 0, kReply = 1, kLocateReply = 4;
// Requests a connection's replies are matched to, at most.
constexpr gsize kMaxPending = 4096;

// "2027-01-01T17:47:07.123456Z"
std::string time_text(guint64 ns) {
  GDateTime *t = g_date_time_new_from_unix_utc(gint64(ns / 1000000000));
  if (!t) return std::to_string(ns / 1000000000);
  char *s = g_date_time_format(t, "%Y-%m-%dT%H:%M:%S");
  g_date_time_unref(t);
  char frac[16];
  // The remainder is cut to whole microseconds, not rounded: 123456789 ns past the second gives
  // ".123456Z".
  g_snprintf(frac, sizeof frac, ".%06uZ", guint(ns % 1000000000 / 1000));
  std::string out = std::string(s) + frac;
  g_free(s);
  return out;
}

// The requests of one connection awaiting their replies: id to operation.
struct Connection {
  std::unordered_map<guint32, std::string> operations;
};

class CaptureScan {
 public:
  CaptureScan(const std::string &name, ScanJudge &judge) : name_(name), judge_(judge) {}

  // Only the pointer is kept, and messages framed while the streams are closed still read it, so
  // the caller's packet must outlive finish().
  void packet(const CapturedPacket &p) {
    packet_ = &p;
    TcpSegment s;
    switch (decode_tcp(p.link_type, p.data, p.len, p.original_len, &s)) {
      case DecodeResult::kSegment:
        streams_.segment(s);
        break;
      case DecodeResult::kFragment:
        once(fragments_said_, "IP fragments are not put together: the TCP octets in them are missing");
        break;
      case DecodeResult::kUnknownLink:
        // insert() tells whether the link type is new, so a capture full of one unread type gets
        // one note, and a second unread type gets its own.
        if (links_said_.insert(p.link_type).second)
          note("link type " + std::to_string(p.link_type) + " is not read: its packets are passed over");
        break;
      case DecodeResult::kNotTcp:
        break;
    }
  }

  // The streams are closed first, since ending a framer may still bring out a message or a note;
  // the counts reported after that cover the whole run.
  void finish() {
    streams_.close_all();
    if (streams_.streams_evicted())
      ior::report(ior::Grade::kNote, name_,
                  std::to_string(streams_.streams_evicted()) + " TCP streams were left unfollowed to keep at most " +
                      std::to_string(TcpStreams::Limits{}.max_streams) + " open at once");
    if (streams_.gaps_skipped())
      ior::report(ior::Grade::kNote, name_,
                  std::to_string(streams_.gaps_skipped()) +
                      " gaps in TCP streams were skipped, the octets after them held past the cap of " +
                      std::to_string(TcpStreams::Limits{}.max_held >> 20) + " MiB a stream");
  }

  // One direction of a connection: its GIOP messages.
  class Sink : public StreamSink {
   public:
    // The framer's callbacks capture this, so a Sink must stay where it was made; open() hands it
    // out by pointer. giop_ is declared last, so the members its callbacks use are set up before
    // it.
    Sink(CaptureScan &scan, const Endpoint &src, const Endpoint &dst, std::shared_ptr<Connection> conn)
        : scan_(scan), src_(src), dst_(dst), conn_(std::move(conn)),
          giop_([this](const GiopMessage &m) { scan_.message(*this, m); },
                [this](const std::string &text) { scan_.note(text); }, &scan.budget_) {}
    void data(const guint8 *p, gsize n, bool gap) override { giop_.data(p, n, gap); }
    void close() override { giop_.finish(); }

    CaptureScan &scan_;
    Endpoint src_, dst_;
    std::shared_ptr<Connection> conn_;
    GiopStream giop_;
  };

  std::unique_ptr<StreamSink> open(const Endpoint &src, const Endpoint &dst) {
    // Both directions share the connection's requests: the one opened
    // second finds the first's.
    std::string key = endpoint_text(src) + " " + endpoint_text(dst);
    // The key as the opposite direction would have stored it: when A to B was opened first under
    // "A B", opening B to A looks for "A B" here.
    std::string back = endpoint_text(dst) + " " + endpoint_text(src);
    std::shared_ptr<Connection> conn;
    auto it = connections_.find(back);
    // lock() gives null once the sinks that held the connection are gone, so a later connection
    // between the same endpoints starts with an empty table and does not match its replies to old
    // requests.
    if (it != connections_.end()) conn = it->second.lock();
    if (!conn) conn = std::make_shared<Connection>();
    connections_[key] = conn;
    // A connection has at most two keys, one for each direction, so twice the stream cap leaves
    // room for the live ones. Past that, the map holds entries whose sinks are gone, and only
    // those are erased.
    if (connections_.size() > 2 * TcpStreams::Limits{}.max_streams) std::erase_if(connections_, [](auto &c) { return c.second.expired(); });
    return std::make_unique<Sink>(*this, src, dst, conn);
  }

  void message(Sink &sink, const GiopMessage &m) {
    GiopHeaderInfo info = giop_header_info(m);
    std::string operation = info.operation;
    if (m.type == kRequest && info.has_request_id) {
      auto &ops = sink.conn_->operations;
      // Requests that never get a reply, such as oneway calls, would pile up here. At the cap the
      // whole table is dropped; the only loss is the operation name on replies to the forgotten
      // requests.
      if (ops.size() >= kMaxPending) ops.clear();
      ops[info.request_id] = operation;
    } else if ((m.type == kReply || m.type == kLocateReply) && info.has_request_id) {
      auto &ops = sink.conn_->operations;
      auto it = ops.find(info.request_id);
      if (it != ops.end()) {
        operation = it->second;
        // An id may be used again once it is answered, so a match is used up by its reply.
        ops.erase(it);
      }
    }
    // Reply and LocateReply number their statuses apart: 3 is LOCATION_FORWARD in the one and
    // OBJECT_FORWARD_PERM in the other. The status is therefore tested together with the message
    // type.
    bool forward = info.has_status &&
                   ((m.type == kReply &&
                     (info.status == GIOP_REPLY_LOCATION_FORWARD || info.status == GIOP_REPLY_LOCATION_FORWARD_PERM)) ||
                    (m.type == kLocateReply &&
                     (info.status == LOCATE_OBJECT_FORWARD || info.status == LOCATE_OBJECT_FORWARD_PERM)));
    // The message's time, and what the line before a reference says of its
    // message: made once, and only for a message that holds one.
    std::string time, head;
    bool made_once = false;
    auto made = [&] {
      if (made_once) return;
      made_once = true;
      // The packet at hand is the one whose segment let the message be framed, so the time and the
      // frame are those of its completion, not of its first octet.
      time = time_text(packet_->time_ns);
      head = time + " " + endpoint_text(sink.src_) + " > " + endpoint_text(sink.dst_) + " GIOP 1." +
             std::to_string(m.minor) + " " + giop_message_type_name(m.type);
      if (info.has_request_id) head += " id " + std::to_string(info.request_id);
      if (!operation.empty()) head += " (" + operation + ")";
      if (info.has_status) head += std::string(" ") + giop_status_name(m.type, info.status);
      if (m.cut) head += ", cut short";
    };
    const guint8 *body = m.octets + 12;
    // Needs the framer to hand over at least the 12 octets of the GIOP header: the subtraction is
    // unsigned and would wrap on a shorter message.
    gsize body_len = m.len - 12;
    auto place = [&](gsize at) {
      // at counts from the message's first octet.
      made();
      ScanPlace p;
      p.label = name_ + ":frame " + std::to_string(packet_->frame);
      bool in_body = info.has_body && at >= info.body_offset;
      // A candidate counts as the forward only when it starts within the first 8 octets of the
      // body of a forwarding reply; with body_offset 24 that is 24 to 31. A reference further on
      // is reported as found by structure.
      bool is_forward = forward && in_body && at < info.body_offset + 8;
      // Offsets in the header are counted after the 12 fixed octets. With body_offset 40, a
      // candidate at 52 reads "body+12" and one at 20 reads "header+8".
      p.context = head + (in_body ? ", body+" + std::to_string(at - info.body_offset)
                                  : ", header+" + std::to_string(at - 12)) +
                  (is_forward ? " (the forward)" : "");
      p.fields = {{"input", name_},
                  {"frame", "", gint64(packet_->frame), true},
                  {"time", time},
                  {"src", endpoint_host(sink.src_)},
                  {"sport", "", sink.src_.port, true},
                  {"dst", endpoint_host(sink.dst_)},
                  {"dport", "", sink.dst_.port, true},
                  {"giop", "1." + std::to_string(m.minor)},
                  {"message", giop_message_type_name(m.type)}};
      if (info.has_request_id) p.fields.push_back({"request_id", "", gint64(info.request_id), true});
      if (!operation.empty()) p.fields.push_back({"operation", operation});
      if (info.has_status) p.fields.push_back({"status", giop_status_name(m.type, info.status)});
      p.fields.push_back({"message_offset", "", gint64(at), true});
      if (in_body) p.fields.push_back({"body_offset", "", gint64(at - info.body_offset), true});
      // This has to stay the last field: the text loop below overwrites the text of fields.back()
      // to say "text".
      p.fields.push_back({"found_by", is_forward ? "forward" : "structure"});
      return p;
    };
    // Stringified references carried as strings, then references by
    // their structure, aligned from the message's first octet.
    TextRun run;
    gsize from = 0;
    const char *text = reinterpret_cast<const char *>(body);
    while (ior_find_run(text, body_len, from, &run)) {
      from = run.end;
      // Runs are counted from the body, places from the message. A run from 100 to 180 is placed
      // at 112, and if cut is said to stop at message octet 192. The verdict is final, as no more
      // text can follow within the message.
      ScanPlace p = place(12 + run.start);
      p.fields.back().text = "text";
      judge_.run(run.kind, std::string_view(text + run.start, run.end - run.start), p,
                 "message octet " + std::to_string(12 + run.end), true);
    }
    // In a whole message, a repository id at its end (an _is_a request's
    // argument) is a string, not a reference cut short.
    structs_.scan(body, body_len, 0, body_len, [&](ior::wire::StructVerdict v, const ior::wire::StructRef &ref) {
      if (v != ior::wire::StructVerdict::kCut || m.cut) judge_.structured(v, ref, place(12 + ref.offset));
    });
  }

  // Frame 0 stands for a note made before any packet was taken.
  void note(const std::string &text) {
    ior::report(ior::Grade::kNote, name_ + ":frame " + std::to_string(packet_ ? packet_->frame : 0), text);
  }

 private:
  void once(bool &said, const std::string &text) {
    if (said) return;
    said = true;
    note(text);
  }

  std::string name_;
  ScanJudge &judge_;
  const CapturedPacket *packet_ = nullptr;
  GiopBudget budget_;  // shared by the streams' framers, declared before them
  // Alignment counts from a message's first octet, 12 before its body.
  ior::wire::StructScanner structs_{12};
  // Weak, so that the map does not keep a connection alive: the sinks of its two directions own
  // it.
  std::unordered_map<std::string, std::weak_ptr<Connection>> connections_;
  std::unordered_set<guint32> links_said_;
  bool fragments_said_ = false;
  // Declared last so that it is destroyed first: the sinks it holds refer to budget_ and to this
  // object.
  TcpStreams streams_{[this](const Endpoint &s, const Endpoint &d) { return open(s, d); }, TcpStreams::Limits{}};
};

}  // namespace

bool scan_capture(const std::string &name, const guint8 *head, gsize n, std::function<gssize(guint8 *, gsize)> read,
                  ScanJudge &judge) {
  CaptureReader reader(head, n, std::move(read));
  CaptureScan scan(name, judge);
  // Outlives the loop because scan keeps a pointer to it, which finish() may still use.
  CapturedPacket p;
  std::string error;
  bool ok = true;
  for (;;) {
    CaptureReader::Result r = reader.next(&p, &error);
    if (r == CaptureReader::kEnd) break;
    if (r == CaptureReader::kError) {
      ior::report(ior::Grade::kError, name, error);
      ok = false;
      break;
    }
    scan.packet(p);
  }
  // Runs after a read error too, so that messages held from the packets before it are still
  // searched.
  scan.finish();
  return ok;
}
