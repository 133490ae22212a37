/* GIOP messages framed out of one direction of a TCP stream, as a capture
 * gives it: a stream picked up in its middle, or after octets that were
 * not captured, is searched for the next GIOP header; fragments (GIOP 1.1
 * and 1.2) are joined into the message they continue. Memory is bounded:
 * a message, joined or not, of more than kMaxMessage octets is passed
 * over with a note, and at most kMaxJoins fragmented messages are joined
 * at once. The headers of Request, Reply and LocateReply are read for
 * what a reference found in the body is told with. */
#ifndef IOR_NET_GIOP_STREAM_H
#define IOR_NET_GIOP_STREAM_H

#include <functional>
#include <string>
#include <vector>

#include <glib.h>

struct GiopMessage {
  guint8 minor;  // of GIOP 1.x
  bool little;
  guint8 type;
  // The 12-octet header and the body: a fragmented message with its
  // fragments' bodies joined behind its own, the header's size theirs.
  const guint8 *octets;
  gsize len;
  bool cut;  // the stream ended, or lost octets, inside it: len is what there was
};

// The octets that all the streams of a capture hold of messages not yet
// whole, against one cap: a stream that goes past it passes over what it
// holds, with a note the first time.
struct GiopBudget {
  gsize max = 256 * 1024 * 1024;
  gsize held = 0;
  gsize passed_over = 0;  // times the cap was met
};

class GiopStream {
 public:
  static constexpr gsize kMaxMessage = 16 * 1024 * 1024;
  static constexpr gsize kMaxJoins = 64;

  using OnMessage = std::function<void(const GiopMessage &)>;
  using OnNote = std::function<void(const std::string &)>;
  GiopStream(OnMessage on_message, OnNote on_note, GiopBudget *budget = nullptr)
      : on_message_(std::move(on_message)), on_note_(std::move(on_note)), budget_(budget) {}
  ~GiopStream() { release(); }
  GiopStream(const GiopStream &) = delete;
  GiopStream &operator=(const GiopStream &) = delete;

  // The stream's next octets; gap: octets are missing before them.
  void data(const guint8 *p, gsize n, bool gap);
  // The stream's end: a message begun is handed on as cut.
  void finish();

 private:
  struct Join {
    guint32 request_id;
    std::vector<guint8> octets;
  };
  void frame();
  void message(const guint8 *p, gsize n, bool cut);
  void lost();  // octets are missing: a message begun is cut there
  Join *join_for(guint8 minor, guint32 id);
  void emit(std::vector<guint8> &octets, bool cut);
  // Tells the budget what this stream holds now; release() that it holds
  // nothing.
  void account();
  void release();

  OnMessage on_message_;
  OnNote on_note_;
  std::vector<guint8> buf_;
  gsize pos_ = 0;  // octets of buf_ done with
  std::vector<Join> joins_;  // oldest first
  GiopBudget *budget_;
  gsize counted_ = 0;  // what the budget has of this stream
};

// What the header of a Request, Reply or LocateReply says.
struct GiopHeaderInfo {
  bool has_request_id = false;
  guint32 request_id = 0;
  std::string operation;   // of a Request (escaped for a terminal), "" else
  guint32 status = 0;      // reply_status, locate_status
  bool has_status = false;
  gsize body_offset = 0;   // where the body begins, from the message's first octet
  bool has_body = false;   // the header was read to its end
};
GiopHeaderInfo giop_header_info(const GiopMessage &m);

// "LOCATION_FORWARD", "OBJECT_FORWARD_PERM", ...: the name of a status.
const char *giop_status_name(guint8 type, guint32 status);

#endif
