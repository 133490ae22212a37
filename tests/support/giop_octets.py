"""CDR octets for the tests' own GIOP peers and references.

Imported by the python3 listeners and builders of the shell tests (with
tests/support on PYTHONPATH). e is the byte order, "<" little-endian or
">" big-endian."""
import struct


def pad(b, n=4):
    """b and the zero octets that bring it to a multiple of n."""
    return b + b"\0" * (-len(b) % n)


def cdr_string(s, e="<"):
    b = s.encode() + b"\0"
    return struct.pack(e + "I", len(b)) + b


def recv_exact(c, n):
    """n octets off the socket; EOFError when it closes first."""
    b = b""
    while len(b) < n:
        k = c.recv(n - len(b))
        if not k:
            raise EOFError
        b += k
    return b


def iiop_profile(host, port, key, e="<"):
    """A tagged IIOP 1.2 profile with no components."""
    body = pad(bytes([1 if e == "<" else 0, 1, 2, 0]) + cdr_string(host, e), 2) + struct.pack(e + "H", port)
    body = pad(pad(body) + struct.pack(e + "I", len(key)) + key) + struct.pack(e + "I", 0)
    return pad(struct.pack(e + "II", 0, len(body)) + body)


def ior_body(type_id, profiles, e="<"):
    """A reference as it lies in a message, at a multiple of 4: the type id
    and the tagged profiles."""
    return pad(cdr_string(type_id, e)) + struct.pack(e + "I", len(profiles)) + b"".join(profiles)


def stringified(type_id, profiles):
    """IOR:... of a little-endian reference."""
    return "IOR:" + (b"\x01\0\0\0" + ior_body(type_id, profiles)).hex()


def serve_tcp(port, handle, idle=20, lifetime=60):
    """Accepts connections on 127.0.0.1:port, each handled by handle(c) on a
    thread of its own, until none comes for idle seconds or lifetime
    seconds have passed."""
    import socket
    import threading
    import time
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(256)
    s.settimeout(idle)
    end = time.time() + lifetime
    while time.time() < end:
        try:
            c, _ = s.accept()
        except socket.timeout:
            break
        threading.Thread(target=handle, args=(c,), daemon=True).start()
