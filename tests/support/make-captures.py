#!/usr/bin/env python3
"""Crafted captures for the scan tests: GIOP over TCP in pcap and pcapng
files, with the faults a reassembler must handle. Usage:
make-captures.py EXAMPLES_DIR OUT_DIR"""
import binascii
import os
import random
import struct
import sys

ex, out = sys.argv[1], sys.argv[2]


def ior_octets(name):
    text = open(os.path.join(ex, name)).readline().strip()
    return binascii.unhexlify(text[4:])


# A reference as it lies inside a CDR stream: from its type id's length on.
REF_LE = ior_octets("omniorb-echo.ior")[4:]
REF_BE = ior_octets("omniorb-echo-big-endian.ior")[4:]


def u32(v, le):
    return struct.pack("<I" if le else ">I", v)


def pad_to(buf, n, origin=0):
    while (len(buf) - origin) % n:
        buf += b"\0"
    return buf


def cdr_string(buf, s, le):
    buf = pad_to(buf, 4)
    return buf + u32(len(s) + 1, le) + s + b"\0"


def cdr_octets(buf, o, le):
    buf = pad_to(buf, 4)
    return buf + u32(len(o), le) + o


def giop(minor, le, mtype, body, more=False):
    flags = (1 if le else 0) | (2 if more else 0)
    return b"GIOP" + bytes([1, minor, flags, mtype]) + u32(len(body), le) + body


# Message bodies are built as whole messages (12 header octets first) so
# that padding counts from the message start; the header is put on last.
def request(minor, le, rid, op, key=b"key"):
    m = bytearray(12)
    if minor < 2:
        m += u32(0, le)  # no service contexts
        m += u32(rid, le) + b"\1" + (b"\0\0\0" if minor == 1 else b"")
        m = cdr_octets(m, key, le)
        m = cdr_string(m, op, le)
        m = cdr_octets(m, b"", le)
    else:
        m += u32(rid, le) + b"\3\0\0\0" + (b"\0\0" if le else b"\0\0")  # KeyAddr
        m = cdr_octets(m, key, le)
        m = cdr_string(m, op, le)
        m = pad_to(m, 4) + u32(0, le)
    return giop(minor, le, 0, bytes(m[12:]))


def reply(minor, le, rid, status, ref):
    m = bytearray(12)
    if minor < 2:
        m += u32(0, le) + u32(rid, le) + u32(status, le)
    else:
        m += u32(rid, le) + u32(status, le) + u32(0, le)
        m = pad_to(m, 8)
    m += ref
    return giop(minor, le, 1, bytes(m[12:]))


def locate_reply(minor, le, rid, status, ref):
    m = bytearray(12) + u32(rid, le) + u32(status, le) + ref
    return giop(minor, le, 4, bytes(m[12:]))


CLIENT4, SERVER4 = bytes([10, 0, 0, 1]), bytes([10, 0, 0, 2])
CLIENT6 = bytes.fromhex("20010db8000000000000000000000001")
SERVER6 = bytes.fromhex("20010db8000000000000000000000002")


def tcp(sport, dport, seq, payload, flags=0x18):
    return struct.pack(">HHIIBBHHH", sport, dport, seq, 0, 5 << 4, flags, 65535, 0, 0) + payload


def ipv4(src, dst, seg):
    return struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(seg), 0, 0x4000, 64, 6, 0, src, dst) + seg


def ipv6(src, dst, seg):
    return struct.pack(">IHBB16s16s", 6 << 28, len(seg), 6, 64, src, dst) + seg


def ether(ip, vlan=None):
    head = b"\x02\0\0\0\0\2" + b"\x02\0\0\0\0\1"
    ethertype = b"\x86\xdd" if ip[0] >> 4 == 6 else b"\x08\0"
    if vlan is not None:
        head += b"\x81\0" + struct.pack(">H", vlan)
    return head + ethertype + ip


def sll(ip):
    return struct.pack(">HHH8sH", 0, 772, 0, b"", 0x86DD if ip[0] >> 4 == 6 else 0x0800) + ip


def sll2(ip):
    return struct.pack(">HHIHBB8s", 0x86DD if ip[0] >> 4 == 6 else 0x0800, 0, 1, 772, 0, 0, b"") + ip


def null(ip):
    return struct.pack("<I", 24 if ip[0] >> 4 == 6 else 2) + ip


class Conn:
    """One TCP connection: segments each way, numbered from a base."""

    def __init__(self, v6=False, sport=40000, dport=2809):
        self.v6, self.sport, self.dport = v6, sport, dport
        self.seq = {True: 1000, False: 5000}

    def seg(self, to_server, payload, seq=None, flags=0x18):
        s = self.seq[to_server] if seq is None else seq
        if seq is None:
            self.seq[to_server] += len(payload)
        ports = (self.sport, self.dport) if to_server else (self.dport, self.sport)
        src, dst = (CLIENT6, SERVER6) if self.v6 else (CLIENT4, SERVER4)
        if not to_server:
            src, dst = dst, src
        t = tcp(ports[0], ports[1], s, payload, flags)
        return ipv6(src, dst, t) if self.v6 else ipv4(src, dst, t)


def pcap(name, link, packets, snap=65535, nano=False, swapped=False):
    e = ">" if swapped else "<"
    with open(os.path.join(out, name), "wb") as f:
        f.write(struct.pack(e + "IHHiIII", 0xA1B23C4D if nano else 0xA1B2C3D4, 2, 4, 0, 0, snap, link))
        for i, p in enumerate(packets):
            cap = p[:snap]
            f.write(struct.pack(e + "IIII", 1700000000 + i, 250 * (1000 if nano else 1), len(cap), len(p)))
            f.write(cap)


def pcapng(name, interfaces, packets):
    def block(t, body):
        body += b"\0" * (-len(body) % 4)
        n = len(body) + 12
        return struct.pack("<II", t, n) + body + struct.pack("<I", n)

    with open(os.path.join(out, name), "wb") as f:
        f.write(block(0x0A0D0D0A, struct.pack("<IHHq", 0x1A2B3C4D, 1, 0, -1)))
        for link, tsresol in interfaces:
            opts = struct.pack("<HHB3x", 9, 1, tsresol) + struct.pack("<HH", 0, 0)
            f.write(block(1, struct.pack("<HHI", link, 0, 0) + opts))
        for i, (itf, p) in enumerate(packets):
            ticks = (1700000000 + i) * (10 ** 9 if interfaces[itf][1] == 9 else 10 ** 6)
            f.write(block(6, struct.pack("<IIIII", itf, ticks >> 32, ticks & 0xFFFFFFFF, len(p), len(p)) + p))


def exchange(c, minor, le, op=b"resolve", rid=5, ref=None, status=0):
    ref = ref if ref is not None else (REF_LE if le else REF_BE)
    return [c.seg(True, request(minor, le, rid, op)), c.seg(False, reply(minor, le, rid, status, ref))]


def main():
    # Ethernet, IPv4: a request and its reply returning a reference, GIOP
    # 1.2 little-endian and 1.0 big-endian, on two connections.
    c1, c2 = Conn(sport=40001), Conn(sport=40002)
    pcap("basic.pcap", 1, [ether(p) for p in exchange(c1, 2, True) + exchange(c2, 0, False, op=b"get_ref", rid=9)])

    # The reply in four segments: out of order, one retransmitted, one
    # overlapping the segments on both sides of it.
    c = Conn()
    syn = c.seg(False, b"", seq=c.seq[False] - 1, flags=0x12)
    req = c.seg(True, request(2, True, 7, b"factory"))
    msg = reply(2, True, 7, 0, REF_LE)
    base = c.seq[False]
    parts = [(0, 40), (40, 90), (30, 120), (120, len(msg))]
    segs = [c.seg(False, msg[a:b], seq=base + a) for a, b in parts]
    pcap("reorder.pcap", 1, [ether(p) for p in [syn, req, segs[3], segs[1], segs[1], segs[0], segs[2]]])

    # Fragments: a 1.2 big-endian reply in three, and a 1.1 little-endian
    # one in two, each joined before the reference in it is read.
    c = Conn()
    whole = reply(2, False, 3, 0, REF_BE)
    body = whole[12:]
    cut1, cut2 = 24, 64  # multiples of eight past the request id
    f0 = giop(2, False, 1, body[:cut1], more=True)
    f1 = giop(2, False, 7, u32(3, False) + body[cut1:cut2], more=True)
    f2 = giop(2, False, 7, u32(3, False) + body[cut2:])
    whole11 = reply(1, True, 4, 0, REF_LE)
    g0 = giop(1, True, 1, whole11[12:40], more=True)
    g1 = giop(1, True, 7, whole11[40:])
    pcap("fragments.pcap", 1, [ether(c.seg(True, request(2, False, 3, b"resolve"))), ether(c.seg(False, f0)),
                               ether(c.seg(False, f1)), ether(c.seg(False, f2)),
                               ether(c.seg(True, request(1, True, 4, b"list"))), ether(c.seg(False, g0 + g1))])

    # Forwards: a 1.0 Reply LOCATION_FORWARD (big-endian) and a 1.2
    # LocateReply OBJECT_FORWARD, on Linux cooked captures.
    c = Conn()
    pcap("forward.pcap", 113, [sll(p) for p in exchange(c, 0, False, op=b"_is_a", rid=1, status=3) +
                               [c.seg(False, locate_reply(2, True, 2, 2, REF_LE))]])

    # A stream seen from its middle: the tail of a message, then a whole one.
    c = Conn()
    tail = reply(2, True, 1, 0, REF_LE)[30:]
    pcap("midstream.pcap", 0, [null(c.seg(False, tail + reply(2, True, 2, 0, REF_LE)))])

    # The snap length cuts the reply: the reference is cut short.
    c = Conn()
    pcap("snap.pcap", 1, [ether(p) for p in exchange(c, 2, True)], snap=14 + 20 + 20 + 12 + 16 + 60)

    # IPv6 behind a VLAN tag, with nanosecond times, the header big-endian.
    c = Conn(v6=True)
    pcap("ipv6-vlan.pcap", 1, [ether(p, vlan=42) for p in exchange(c, 2, False)], nano=True, swapped=True)

    # pcapng, two interfaces of different link types and clock resolutions.
    a, b = Conn(sport=40010), Conn(sport=40011, v6=True)
    pa, pb = exchange(a, 2, True), exchange(b, 1, False, op=b"resolve_str", rid=11)
    pcapng("two-interfaces.pcapng", [(1, 6), (276, 9)],
           [(0, ether(pa[0])), (1, sll2(pb[0])), (1, sll2(pb[1])), (0, ether(pa[1]))])

    # --- hostile ---
    with open(os.path.join(out, "short-header.pcap"), "wb") as f:
        f.write(struct.pack("<IHH", 0xA1B2C3D4, 2, 4))
    with open(os.path.join(out, "huge-record.pcap"), "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        f.write(struct.pack("<IIII", 0, 0, 0xFFFFFFFF, 0xFFFFFFFF) + b"\0" * 64)
    # A GIOP header claiming 4 GB, then a good exchange on the same stream.
    c = Conn()
    bogus = b"GIOP\1\2\1\1" + b"\xff\xff\xff\xff"
    pcap("huge-giop.pcap", 1, [ether(c.seg(False, bogus)), ether(c.seg(False, reply(2, True, 8, 0, REF_LE)))])
    # Fragments that never end: 1.1, more-fragments set on every one.
    c = Conn()
    chunk = giop(1, True, 7, b"\0" * 60000, more=True)
    pkts = [ether(c.seg(False, giop(1, True, 1, b"\0" * 16, more=True)))]
    pkts += [ether(c.seg(False, chunk)) for _ in range(300)]
    pcap("endless-fragments.pcap", 1, pkts, snap=262144)
    # Many short streams, each a few octets of a message it never ends.
    pkts = []
    for i in range(40000):
        c = Conn(sport=1024 + i % 60000, dport=2809 + i // 60000)
        c.seq[False] = i
        pkts.append(ether(c.seg(False, b"GIOP\1\2\1\1\0\0\1\0" + b"x" * 8)))
    pcap("many-streams.pcap", 1, pkts)
    # Garbage payloads, and a good exchange among them.
    rnd = random.Random(21)
    c = Conn()
    pkts = [ether(c.seg(False, bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 1400))))) for _ in range(200)]
    c2 = Conn(sport=40099)
    pkts[100:100] = [ether(p) for p in exchange(c2, 2, True)]
    pcap("garbage.pcap", 1, pkts)


main()
