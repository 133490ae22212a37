// Arbitrary octets as a capture file, through every stage `ior scan` puts
// a capture through: the pcap/pcapng reader, the link, IP and TCP
// decoding, the reassembly (with small caps, so that they are met), the
// GIOP framing with its fragments, the headers and the structural scan
// of each message. Nothing may crash or read out of bounds, and each stage
// must hand on only what its bounds allow.
#include <cstring>

#include "finding.h"

#include "input/capture-file.h"
#include "input/packet-decode.h"
#include "input/tcp-streams.h"
#include "net/giop-stream.h"
#include "wire/struct-scan.h"

namespace {

ior::wire::StructScanner structs(12);

void message(const GiopMessage &m) {
  if (m.len < 12 || m.len > GiopStream::kMaxMessage || memcmp(m.octets, "GIOP", 4) != 0)
    iop_fuzz::finding("a message out of its bounds");
  GiopHeaderInfo info = giop_header_info(m);
  if (info.has_body && info.body_offset > m.len) iop_fuzz::finding("a body past its message");
  structs.scan(m.octets + 12, m.len - 12, 0, m.len - 12, [&](ior::wire::StructVerdict v, const ior::wire::StructRef &r) {
    if (v == ior::wire::StructVerdict::kFound && (!r.tree->ok() || r.offset + r.length > m.len - 12))
      iop_fuzz::finding("a structural reference out of its message");
  });
}

class Sink : public StreamSink {
 public:
  Sink() : giop_(message, [](const std::string &) {}) {}
  void data(const guint8 *p, gsize n, bool gap) override {
    if (!n) iop_fuzz::finding("an empty delivery");
    giop_.data(p, n, gap);
  }
  void close() override { giop_.finish(); }

 private:
  GiopStream giop_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  iop_fuzz::install_finding_handler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The reader gets the file in two parts, as from a first block and read().
  gsize head = MIN(size, gsize(64));
  gsize given = head;
  CaptureReader reader(data, head, [&](guint8 *to, gsize n) -> gssize {
    gsize k = MIN(n, size - given);
    memcpy(to, data + given, k);
    given += k;
    return gssize(k);
  });
  TcpStreams::Limits limits;
  limits.max_streams = 4;
  limits.max_held = 64;
  limits.max_total_held = 128;
  TcpStreams streams([](const Endpoint &, const Endpoint &) { return std::make_unique<Sink>(); }, limits);
  CapturedPacket p;
  std::string error;
  while (reader.next(&p, &error) == CaptureReader::kPacket) {
    if (p.len > CaptureReader::kMaxRecord) iop_fuzz::finding("a packet past the record cap");
    TcpSegment s;
    if (decode_tcp(p.link_type, p.data, p.len, p.original_len, &s) != DecodeResult::kSegment) continue;
    if (s.payload < p.data || s.payload + s.len > p.data + p.len) iop_fuzz::finding("a payload outside its packet");
    streams.segment(s);
  }
  streams.close_all();
  return 0;
}
