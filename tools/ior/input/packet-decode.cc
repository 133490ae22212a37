#include "input/packet-decode.h"

#include <arpa/inet.h>

namespace {

// Link types (LINKTYPE_* of the pcap formats).
constexpr guint32 kNull = 0, kEthernet = 1, kRaw = 101, kLoop = 108, kSll = 113, kIPv4 = 228, kIPv6 = 229,
                  kSll2 = 276, kRawOpenBsd = 12, kRawOld = 14;
constexpr guint16 kEtherIPv4 = 0x0800, kEtherIPv6 = 0x86dd, kEtherVlan = 0x8100, kEtherQinQ = 0x88a8,
                  kEtherVlanOld = 0x9100;

guint16 be16(const guint8 *p) { return guint16(p[0] << 8 | p[1]); }
guint32 be32(const guint8 *p) { return guint32(p[0]) << 24 | guint32(p[1]) << 16 | guint32(p[2]) << 8 | p[3]; }

// The packet from its network layer on, and how many octets it had on
// the wire from there.
struct Net {
  const guint8 *p;
  gsize len;
  guint32 wire;
};

DecodeResult tcp(const guint8 *p, gsize len, guint32 wire, Endpoint src, Endpoint dst, TcpSegment *out) {
  if (len < 20) return DecodeResult::kNotTcp;
  gsize off = gsize(p[12] >> 4) * 4;
  if (off < 20 || off > len) return DecodeResult::kNotTcp;
  src.port = be16(p);
  dst.port = be16(p + 2);
  guint8 flags = p[13];
  *out = {src, dst, be32(p + 4), bool(flags & 2), bool(flags & 1), bool(flags & 4), p + off, len - off,
          wire > off ? wire - guint32(off) : 0};
  return DecodeResult::kSegment;
}

DecodeResult ipv4(Net n, TcpSegment *out) {
  if (n.len < 20 || n.p[0] >> 4 != 4) return DecodeResult::kNotTcp;
  gsize ihl = gsize(n.p[0] & 15) * 4;
  guint32 total = be16(n.p + 2);
  if (ihl < 20 || ihl > n.len || total < ihl) return DecodeResult::kNotTcp;
  if (be16(n.p + 6) & 0x3fff) return DecodeResult::kFragment;  // more fragments, or an offset
  if (n.p[9] != 6) return DecodeResult::kNotTcp;
  Endpoint s{}, d{};
  memcpy(s.addr, n.p + 12, 4);
  memcpy(d.addr, n.p + 16, 4);
  // The IP length, not the frame's: Ethernet pads short frames.
  gsize len = MIN(n.len, gsize(total));
  return tcp(n.p + ihl, len - ihl, total - guint32(ihl), s, d, out);
}

DecodeResult ipv6(Net n, TcpSegment *out) {
  if (n.len < 40 || n.p[0] >> 4 != 6) return DecodeResult::kNotTcp;
  guint32 payload = be16(n.p + 4);
  Endpoint s{}, d{};
  s.v6 = d.v6 = true;
  memcpy(s.addr, n.p + 8, 16);
  memcpy(d.addr, n.p + 24, 16);
  guint8 next = n.p[6];
  gsize off = 40;
  gsize end = MIN(n.len, 40 + gsize(payload));
  // Hop-by-hop, routing and destination options are passed over; a
  // fragment is not reassembled.
  for (int hops = 0; hops < 16; hops++) {
    if (next == 6) return tcp(n.p + off, end - off, guint32(40 + payload - off), s, d, out);
    if (next == 44) return DecodeResult::kFragment;
    if (next != 0 && next != 43 && next != 60) return DecodeResult::kNotTcp;
    if (off + 8 > end) return DecodeResult::kNotTcp;
    gsize ext = (gsize(n.p[off + 1]) + 1) * 8;
    next = n.p[off];
    off += ext;
    if (off > end || off > 40 + gsize(payload)) return DecodeResult::kNotTcp;
  }
  return DecodeResult::kNotTcp;
}

DecodeResult by_ethertype(guint16 type, Net n, TcpSegment *out) {
  if (type == kEtherIPv4) return ipv4(n, out);
  if (type == kEtherIPv6) return ipv6(n, out);
  return DecodeResult::kNotTcp;
}

Net skip(Net n, gsize k) { return {n.p + k, n.len - k, n.wire > k ? n.wire - guint32(k) : 0}; }

}  // namespace

DecodeResult decode_tcp(guint32 link_type, const guint8 *data, gsize len, guint32 original_len, TcpSegment *out) {
  Net n{data, len, original_len};
  switch (link_type) {
    case kEthernet: {
      if (len < 14) return DecodeResult::kNotTcp;
      guint16 type = be16(data + 12);
      n = skip(n, 14);
      // VLAN tags, stacked or not.
      for (int tags = 0; (type == kEtherVlan || type == kEtherQinQ || type == kEtherVlanOld) && tags < 8; tags++) {
        if (n.len < 4) return DecodeResult::kNotTcp;
        type = be16(n.p + 2);
        n = skip(n, 4);
      }
      return by_ethertype(type, n, out);
    }
    case kSll:
      if (len < 16) return DecodeResult::kNotTcp;
      return by_ethertype(be16(data + 14), skip(n, 16), out);
    case kSll2:
      if (len < 20) return DecodeResult::kNotTcp;
      return by_ethertype(be16(data), skip(n, 20), out);
    case kNull:
    case kLoop: {
      if (len < 4) return DecodeResult::kNotTcp;
      // The address family, in the capturing host's order (null) or in
      // network order (loop); IPv6 has a number of its own on each BSD.
      guint32 family;
      memcpy(&family, data, 4);
      if (link_type == kLoop) family = ntohl(family);
      if (family > 0xffff) family = GUINT32_SWAP_LE_BE(family);
      n = skip(n, 4);
      if (family == 2) return ipv4(n, out);
      if (family == 24 || family == 28 || family == 30) return ipv6(n, out);
      return DecodeResult::kNotTcp;
    }
    case kRaw:
    case kRawOpenBsd:
    case kRawOld:
    case kIPv4:
    case kIPv6:
      if (len < 1) return DecodeResult::kNotTcp;
      return data[0] >> 4 == 4 ? ipv4(n, out) : ipv6(n, out);
    default:
      return DecodeResult::kUnknownLink;
  }
}

std::string endpoint_host(const Endpoint &e) {
  char text[INET6_ADDRSTRLEN];
  inet_ntop(e.v6 ? AF_INET6 : AF_INET, e.addr, text, sizeof text);
  return text;
}

std::string endpoint_text(const Endpoint &e) {
  std::string h = endpoint_host(e);
  return (e.v6 ? "[" + h + "]" : h) + ":" + std::to_string(e.port);
}
