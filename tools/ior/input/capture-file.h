/* The packets of a capture file, pcap or pcapng, one at a time, in the
 * file's order. The reader is this tool's own: libpcap refuses a pcapng
 * file whose interfaces have different link types (a capture on "any"
 * beside one on an Ethernet port), and both formats are a few fixed
 * headers. Every length is checked against a cap before anything is read
 * for it: a record longer than kMaxRecord ends the capture with an error,
 * as no record after it can be found again. */
#ifndef IOR_INPUT_CAPTURE_FILE_H
#define IOR_INPUT_CAPTURE_FILE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

struct CapturedPacket {
  guint64 frame;         // 1 for the first packet
  guint64 time_ns;       // since 1970, in nanoseconds
  guint32 link_type;     // LINKTYPE_* of its interface
  guint32 original_len;  // on the wire; more than the octets when the snap length cut it
  const guint8 *data;
  gsize len;
};

class CaptureReader {
 public:
  // The first n octets of the file are head; read gives the rest (as
  // read(2): 0 at the end, -1 on an error it has said).
  using Read = std::function<gssize(guint8 *, gsize)>;
  CaptureReader(const guint8 *head, gsize n, Read read);

  // Whether a file's first n octets begin with a pcap or pcapng magic
  // number, in either byte order.
  static bool is_capture(const guint8 *head, gsize n);

  // A record is at most this long: a snap length is 262144 at most.
  static constexpr gsize kMaxRecord = 16 * 1024 * 1024;

  enum Result { kPacket, kEnd, kError };
  // The next packet (valid until the next call). kError with *error the
  // reason ("frame 7: a record length of 4294967295 octets"); the capture
  // is not read further.
  Result next(CapturedPacket *p, std::string *error);

 private:
  // Makes n octets ready at buf_ + pos_: FALSE at the end of the file.
  bool need(gsize n);
  guint32 u32(const guint8 *p) const;
  guint16 u16(const guint8 *p) const;
  Result pcap_record(CapturedPacket *p, std::string *error);
  Result pcapng_block(CapturedPacket *p, std::string *error, bool *got);
  Result fail(std::string *error, std::string text);

  Read read_;
  std::unique_ptr<guint8[]> buf_;
  gsize cap_;
  gsize pos_ = 0, end_ = 0;
  guint64 offset_ = 0;
  bool eof_ = false, started_ = false, pcapng_ = false, swapped_ = false, failed_ = false;
  guint32 link_type_ = 0;
  guint64 tick_ns_ = 1000;  // pcap: microseconds or nanoseconds per tick
  struct Interface {
    guint32 link_type;
    guint64 ticks_per_s;
  };
  std::vector<Interface> interfaces_;  // of the current pcapng section
  guint64 frame_ = 0;
};

#endif
