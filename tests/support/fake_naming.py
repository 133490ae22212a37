"""A naming service of the tests' own on 127.0.0.1, that misbehaves as asked.

    python3 fake_naming.py MODE PORT [ARG]

It reads GIOP 1.2 Requests (little-endian, as the tool writes them) and
answers list, next_n, resolve and destroy in little-endian GIOP 1.2; a
LocateRequest or anything it does not read closes the connection. Modes:

  garbage     answers every request with an HTTP error
  huge        a reply header that claims 4 GB
  silent      reads the request, never answers
  endless     every list and next_n gives 10 more bindings, and more to come
  hugenames   as endless, 100 at a time, each name ARG characters long
  notcontext  every operation raises BAD_OPERATION, as an object that is not
              a naming context does
  longname    one binding whose name is ARG characters long, one whose name
              holds a terminal escape, and five plain ones
  bigrefs     ARG bindings, each resolving to a reference of 20,000 profiles
  hang        30 bindings listed; every resolve waits and is never answered
  handout     three bindings, each resolving to the reference ARG (hex of
              its encapsulation, as after "IOR:")

Every reference it makes itself points at its own port. It ends after 60 s.
"""
import struct
import sys
import time

import giop_octets  # beside this file

mode, port = sys.argv[1], int(sys.argv[2])
arg = sys.argv[3] if len(sys.argv) > 3 else ""


def cdr_string(s):
    """A CDR string of text or of octets, little-endian."""
    if isinstance(s, str):
        return giop_octets.cdr_string(s)
    return struct.pack("<I", len(s) + 1) + s + b"\0"


al = giop_octets.pad
recv_exact = giop_octets.recv_exact


def ior(key, type_id="IDL:omg.org/CosNaming/BindingIterator:1.0", profiles=1):
    """A reference as it lies in a reply body: type id, then its profiles."""
    return giop_octets.ior_body(type_id, [giop_octets.iiop_profile("127.0.0.1", port, key)] * profiles)


def bindings(names):
    out = struct.pack("<I", len(names))
    for n in names:
        out = al(al(out, 4) + struct.pack("<I", 1) + cdr_string(n), 4) + cdr_string("")
        out = al(out, 4) + struct.pack("<I", 0)
    return out


def names_of(start, n):
    if mode == "hugenames":
        return ["%s%d" % ("h" * int(arg), i) for i in range(start, start + n)]
    return ["b%d" % i for i in range(start, start + n)]


def reply(rid, status, res):
    # The 12 octets of the reply header end at 24 of the message: the body
    # is aligned to 8 as it stands.
    body = struct.pack("<III", rid, status, 0) + res
    return b"GIOP\x01\x02\x01\x01" + struct.pack("<I", len(body)) + body


counter = [0]
handout = bytes.fromhex(arg)[4:] if mode == "handout" else b""
big = ior(b"big", "IDL:Big:1.0", 20000) if mode == "bigrefs" else b""


def answer(op, rid):
    """The reply to one request, or None to close the connection."""
    chunk = 100 if mode == "hugenames" else 10
    if op == "list":
        if mode in ("endless", "hugenames"):
            names = names_of(counter[0], chunk)
        elif mode == "longname":
            names = ["n" * int(arg), "esc\x1b]0;title\x07"] + names_of(0, 5)
        elif mode == "bigrefs":
            names = names_of(0, int(arg))
        elif mode == "hang":
            names = names_of(0, 30)
        else:
            names = names_of(0, 3)
        counter[0] += len(names)
        more = ior(b"iterator") if mode in ("endless", "hugenames") else ior(b"", "", 0)
        return reply(rid, 0, al(bindings(names), 4) + more)
    if op == "next_n":
        counter[0] += chunk
        return reply(rid, 0, b"\x01\0\0\0" + bindings(names_of(counter[0] - chunk, chunk)))
    if op == "resolve":
        if mode == "hang":
            time.sleep(60)
            return None
        if mode == "bigrefs":
            return reply(rid, 0, big)
        if mode == "handout":
            return reply(rid, 0, handout)
        return reply(rid, 0, ior(b"obj", "IDL:Obj:1.0"))
    return reply(rid, 0, b"")


def serve(c):
    try:
        while True:
            head = recv_exact(c, 12)
            body = recv_exact(c, struct.unpack("<I", head[8:12])[0])
            if head[7] != 0:  # not a Request
                return
            rid = struct.unpack("<I", body[:4])[0]
            klen = struct.unpack("<I", body[12:16])[0]
            at = 16 + klen
            at += -at % 4
            olen = struct.unpack("<I", body[at:at + 4])[0]
            op = body[at + 4:at + 3 + olen].decode()
            if mode == "garbage":
                c.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n")
                return
            if mode == "huge":
                c.sendall(b"GIOP\x01\x02\x01\x01" + struct.pack("<I", 0xfffffff0))
                return
            if mode == "silent":
                time.sleep(60)
                return
            if mode == "notcontext":
                exc = al(cdr_string("IDL:omg.org/CORBA/BAD_OPERATION:1.0"), 4) + struct.pack("<II", 0x41540026, 1)
                c.sendall(reply(rid, 2, exc))
                continue
            r = answer(op, rid)
            if r is None:
                return
            c.sendall(r)
    except Exception:  # a closed connection, a message this service does not read
        pass
    finally:
        c.close()


giop_octets.serve_tcp(port, serve, idle=30)
