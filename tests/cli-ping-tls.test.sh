#!/usr/bin/env bash
# ior ping to secure addresses that misbehave: listeners of the test's own
# (python3) on 127.0.0.1 that answer the ClientHello with garbage, with
# plain GIOP, with an alert, with a record header claiming more than a
# record may hold or never finishing it, or not at all; a TLS port spoken
# to plainly; nothing listening. Each ends within --timeout with one
# clear error naming the address.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"

# listener.py MODE PORT: accepts connections on 127.0.0.1:PORT; reads what
# the client sends first (a ClientHello, or a GIOP request), then answers
# as MODE says.
cat >"$tmp/listener.py" <<'PY'
import socket, sys, threading, time
mode, port = sys.argv[1], int(sys.argv[2])
answers = {
    "garbage": b"\x00\x01\x02\x03 this is no TLS at all",
    "giop": b"GIOP\x01\x02\x01\x06\x00\x00\x00\x00",
    "alert": bytes([21, 3, 3, 0, 2, 2, 40]),          # fatal handshake_failure
    "huge": bytes([22, 3, 3, 0xff, 0xff]) + b"\x00" * 16,  # 65535 octets claimed, more than a record holds
    "unfinished": bytes([22, 3, 3, 0x10, 0x00]) + b"\x02" * 16,  # 4096 claimed, 16 sent
    "bad handshake": bytes([22, 3, 3, 0, 6]) + b"\x7f\x00\x00\x02\x00\x00",  # a record of an unknown message
}
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", port))
s.listen(4)
def serve(c):
    if c.recv(4096):
        if mode == "silent":
            time.sleep(30)
        else:
            c.sendall(answers[mode])
            time.sleep(0.2 if mode != "unfinished" else 30)
    c.close()
# Each connection on a thread of its own: wait_port's probe holds none up.
while True:
    threading.Thread(target=serve, args=(s.accept()[0],), daemon=True).start()
PY
listen() {
  python3 "$tmp/listener.py" "$1" "$2" &
  pids+=($!)
}

# shellcheck source=support/ping-run.sh
. "$(dirname "$0")/support/ping-run.sh"
secure_ref() { "$IOR" encode --key-text x --ssl-layout standard --server "IPv4,127.0.0.1,$1,ssl" 2>/dev/null; }

# MODE|the error after "TLS to 127.0.0.1 port PORT: "
cases=(
  "garbage|the server answered with octets that are not TLS (00 01 02 03 20)"
  "giop|the server answered in plain GIOP, not TLS: a plain port"
  "alert|the server refused the handshake with the alert \"handshake failure\""
  "huge|the handshake failed: packet length too long"
  "bad handshake|the handshake failed: "
  "unfinished|the handshake did not end within the timeout"
  "silent|no answer to the ClientHello within the timeout (is the port TLS?)"
)
for row in "${cases[@]}"; do
  IFS='|' read -r mode message <<<"$row"
  port=$(free_port)
  listen "$mode" "$port"
  wait_port "$port" || bad "$mode listener did not start"
  ping --timeout 1 --tls only "$(secure_ref "$port")"
  [ "$rc" = 1 ] && ok || bad "$mode: exit $rc: $out"
  has "$out" "error: TLS to 127.0.0.1 port $port: $message" "$mode"
  # One error line; something listened: its connect time, and the time the
  # handshake took.
  [ "$(grep -c 'error:' <<<"$out")" = 1 ] && ok || bad "$mode: not one error: $out"
  grep -qE "^IOR:[0-9a-f.]*: 127\.0\.0\.1:$port over TLS from profiles\[0\]\.components\[0\]: connect [0-9.]+ ms, no session after [0-9.]+ ms$" <<<"$out" &&
    ok || bad "$mode: no connect and handshake times: $out"
  within 2000 "$mode"
done

# A TLS server that closes right after the handshake: the request may
# meet a closed socket; that is an error of this address, not a signal
# that ends the tool.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/key.pem" -out "$tmp/cert.pem" -days 1 -subj /CN=localhost \
  2>/dev/null || bad "openssl made no certificate"
cat >"$tmp/closing.py" <<'PY'
import socket, ssl, sys, threading
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[2], sys.argv[3])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(4)
def serve(c):
    try:
        ctx.wrap_socket(c, server_side=True).close()
    except OSError:
        c.close()
while True:
    threading.Thread(target=serve, args=(s.accept()[0],), daemon=True).start()
PY
port=$(free_port)
python3 "$tmp/closing.py" "$port" "$tmp/cert.pem" "$tmp/key.pem" &
pids+=($!)
wait_port "$port" || bad "closing listener did not start"
for _ in 1 2 3; do
  ping --timeout 2 --insecure "$(secure_ref "$port")"
  [ "$rc" = 1 ] && ok || bad "closed after the handshake: exit $rc: $out"
  has "$out" "error: TLS to 127.0.0.1 port $port: " "closed after the handshake"
done

# A reference with no address the mode leaves: its object says why.
out=$("$IOR" ping --json --tls only "corbaloc:iiop:1.2@127.0.0.1:1/x" 2>/dev/null)
python3 - "$out" <<'PY' && ok || bad "no address --json: $out"
import json, sys
r = json.loads(sys.argv[1])
assert not r["answered"] and r["addresses"] == [] and "--tls only" in r["error"], r
PY

# Nothing listening: refused, named with its address.
port=$(free_port)
ping --timeout 1 "$(secure_ref "$port")"
[ "$rc" = 1 ] && ok || bad "refused: exit $rc: $out"
has "$out" "error: cannot connect to 127.0.0.1 port $port: Connection refused" refused
# As values: the address, secure, and its error's kind and message.
out=$("$IOR" ping --timeout 1 --json "$(secure_ref "$port")" 2>/dev/null)
python3 - "$out" "$port" <<'PY' && ok || bad "refused --json: $out"
import json, sys
r = json.loads(sys.argv[1])
a = r["addresses"][0]
assert not r["answered"] and not a["answered"] and a["tls"] and a["address"] == "127.0.0.1:" + sys.argv[2], r
assert a["error"] == {"kind": "connection", "message": "cannot connect to 127.0.0.1 port %s: Connection refused" % sys.argv[2]}, a
assert "tls_session" not in a and "connect_us" not in a, a
PY

# A TLS port spoken to plainly answers with a TLS record (here an alert).
port=$(free_port)
listen alert "$port"
wait_port "$port" || bad "alert listener did not start"
ping --timeout 1 "corbaloc:iiop:1.2@127.0.0.1:$port/x"
[ "$rc" = 1 ] && ok || bad "TLS spoken plainly: exit $rc: $out"
has "$out" "error: 127.0.0.1 port $port answered with a TLS record: it speaks TLS, not plain GIOP" "TLS spoken plainly"

# Usage: a mode that is none; TLS options with --tls never; a password file
# without a key; a key without its certificate; files that cannot be read.
usage_cases=(
  "2|ior: --tls takes auto, never or only|--tls sometimes"
  "2|ior: --cafile, --cert, --key, --key-password-file and --insecure are for TLS, which --tls never leaves out|--tls never --insecure"
  "2|ior: --key-password-file goes with --key|--key-password-file $tmp/nothing"
  "1|ior: --cert and --key go together|--cert $tmp/nothing"
  "1|error: no profile names a secure address (an SSL component or a CSIv2 TLS address with a port), and --tls only leaves out the plain ones|--tls only"
  "1|ior: --cafile $tmp/nothing: No such file or directory|--cafile $tmp/nothing"
  "1|ior: --cert $tmp/nothing: No such file or directory|--cert $tmp/nothing --key $tmp/nothing"
  "1|ior: --cafile $tmp/listener.py: no certificate or crl found|--cafile $tmp/listener.py"
  "1|ior: --cert $tmp/listener.py: no start line|--cert $tmp/listener.py --key $tmp/listener.py"
)
for row in "${usage_cases[@]}"; do
  IFS='|' read -r want message args <<<"$row"
  # shellcheck disable=SC2086
  ping $args "corbaloc:iiop:1.2@127.0.0.1:1/x"
  [ "$rc" = "$want" ] && ok || bad "$args: exit $rc: $out"
  has "$out" "$message" "$args"
done

echo "cli-ping-tls: $pass passed, $fail failed"
[ "$fail" = 0 ]
