/* A captured packet's TCP segment: the link layer (Ethernet with VLAN
 * tags, Linux cooked SLL and SLL2, BSD loopback/null, raw IP), then IPv4
 * or IPv6 (extension headers passed over), then TCP. Only what the
 * reassembly needs is kept; a packet that is no whole TCP segment header
 * is none. */
#ifndef IOR_INPUT_PACKET_DECODE_H
#define IOR_INPUT_PACKET_DECODE_H

#include <cstring>
#include <string>

#include <glib.h>

struct Endpoint {
  guint8 addr[16];  // IPv4 in the first four octets
  bool v6;
  guint16 port;
  bool operator==(const Endpoint &o) const {
    return v6 == o.v6 && port == o.port && memcmp(addr, o.addr, v6 ? 16 : 4) == 0;
  }
};

// "192.0.2.1:2809", "[2001:db8::1]:2809".
std::string endpoint_text(const Endpoint &e);
std::string endpoint_host(const Endpoint &e);

struct TcpSegment {
  Endpoint src, dst;
  guint32 seq;
  bool syn, fin, rst;
  const guint8 *payload;
  gsize len;           // octets captured
  guint32 wire_len;    // octets the segment carried: more when the snap length cut it
};

enum class DecodeResult { kSegment, kNotTcp, kFragment, kUnknownLink };

// The segment in the packet's octets (len of them captured, original_len
// on the wire).
DecodeResult decode_tcp(guint32 link_type, const guint8 *data, gsize len, guint32 original_len, TcpSegment *out);

#endif
