#!/usr/bin/env bash
# ior ping against real servers on the loopback address and on a UNIX
# socket: omniORB's naming service (object here for NameService, unknown
# object for another key, in GIOP 1.0, 1.1 and 1.2), small python3
# listeners that answer a LocateReply, forward, say nothing or answer
# garbage, and a closed port. No address outside the loopback range is ever
# contacted, and every case ends within its timeout.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"

# A listener on 127.0.0.1:PORT or on a UNIX socket path. MODE: here (a
# LocateReply OBJECT_HERE for the request's id, in its version and byte
# order), forward (OBJECT_FORWARD with a reference to 127.0.0.1:2809;
# forward-aligned: in 1.2 behind 4 octets that align it to 8), exception
# (LOC_SYSTEM_EXCEPTION TRANSIENT, omniORB's minor code 2), fragments
# (OBJECT_HERE flagged as the first of several fragments), zero (OBJECT_HERE
# for request 0), silent (accepts, reads, says nothing), garbage (an answer
# that is not GIOP). It serves a bounded number of connections and stops
# by itself.
cat >"$tmp/listener.py" <<'PY'
import socket, struct, sys, time
from giop_octets import ior_body, iiop_profile, recv_exact
mode, where = sys.argv[1], sys.argv[2]
if where.startswith("/"):
    s = socket.socket(socket.AF_UNIX)
    s.bind(where)
else:
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", int(where)))
s.listen(4)
s.settimeout(30)
for _ in range(8):
    try:
        c, _ = s.accept()
    except socket.timeout:
        break
    try:
        head = recv_exact(c, 12)
        le = head[6] & 1
        e = "<" if le else ">"
        size = struct.unpack(e + "I", head[8:12])[0]
        body = recv_exact(c, size)
        if mode == "silent":
            time.sleep(20)
        elif mode == "garbage":
            c.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n")
        else:
            (rid,) = struct.unpack(e + "I", body[:4])
            status = {"forward": 2, "forward-aligned": 2, "exception": 4}.get(mode, 1)
            reply = struct.pack(e + "II", 0 if mode == "zero" else rid, status)
            if mode == "forward-aligned" and head[5] == 2:
                reply += b"\0" * 4
            if mode.startswith("forward"):
                reply += ior_body("IDL:Fwd:1.0", [iiop_profile("127.0.0.1", 2809, b"fwd", e)], e)
            if mode == "exception":
                tid = b"IDL:omg.org/CORBA/TRANSIENT:1.0\0"
                reply += struct.pack(e + "I", len(tid)) + tid + struct.pack(e + "II", 0x41540002, 1)
            flags = le | (2 if mode == "fragments" else 0)
            c.sendall(b"GIOP" + head[4:6] + bytes([flags, 4]) + struct.pack(e + "I", len(reply)) + reply)
    except (EOFError, OSError):
        pass
    finally:
        c.close()
PY
listen() {
  PYTHONPATH=$IOP_SOURCE_DIR/tests/support python3 "$tmp/listener.py" "$1" "$2" &
  pids+=($!)
}

# shellcheck source=support/ping-run.sh
. "$(dirname "$0")/support/ping-run.sh"

# --- omniNames on a free loopback port, with its own log directory
if command -v omniNames >/dev/null; then
  port=$(free_port)
  mkdir "$tmp/names"
  omniNames -start "$port" -logdir "$tmp/names" -errlog "$tmp/names/err.log" \
    -ORBendPoint "giop:tcp:127.0.0.1:$port" >"$tmp/names/out.log" 2>&1 &
  pids+=($!)
  if wait_port "$port"; then
    for v in 1.0 1.1 1.2; do
      ping --timeout 5 "corbaloc:iiop:$v@127.0.0.1:$port/NameService"
      [ $rc = 0 ] && ok || bad "NameService over GIOP $v: exit $rc: $out"
      has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$port, GIOP $v, round trip" "NameService $v"
    done
    # A name, looked up within the timeout (from /etc/hosts: no DNS server
    # is asked).
    ping --timeout 5 "corbaloc:iiop:1.2@localhost:$port/NameService"
    [ $rc = 0 ] && ok || bad "NameService at localhost: exit $rc: $out"
    has "$out" "object here (OBJECT_HERE) from localhost:$port" "NameService at localhost"
    ping --timeout 5 "corbaloc:iiop:1.2@127.0.0.1:$port/NoSuchObject"
    [ $rc = 1 ] && ok || bad "another key: exit $rc: $out"
    has "$out" "unknown object (UNKNOWN_OBJECT)" "another key"
    # The root context's own reference, as omniNames logs it.
    root=$(grep -o 'IOR:[0-9a-f]*' "$tmp/names/err.log" | head -1)
    if [ -n "$root" ]; then
      ping --timeout 5 "$root"
      [ $rc = 0 ] && ok || bad "root context IOR: exit $rc: $out"
    fi
  else
    bad "omniNames did not start: $(cat "$tmp/names/err.log" "$tmp/names/out.log")"
  fi
else
  bad "omniNames is not installed (omniorb-nameserver)"
fi

# --- a closed port: refused at once
port=$(free_port)
ping --timeout 3 "corbaloc:iiop:1.2@127.0.0.1:$port/NameService"
[ $rc = 1 ] && ok || bad "closed port: exit $rc: $out"
has "$out" "cannot connect to 127.0.0.1 port $port: Connection refused" refused
[ "$(wc -l <<<"$out")" = 1 ] && ok || bad "refused: more than one line: $out"
within 3000 refused

# --- an address that refuses, then one that answers: the next address is
# tried, and the refusal is a note; one that only refuses is an error
closed=$(free_port)
port=$(free_port)
listen here "$port"
wait_port "$port" || bad "here listener did not start"
ping --timeout 3 "corbaloc:iiop:1.2@127.0.0.1:$closed,iiop:1.1@127.0.0.1:$port/NameService"
[ $rc = 0 ] && ok || bad "refused, then here: exit $rc: $out"
has "$out" "note: cannot connect to 127.0.0.1 port $closed: Connection refused; trying the next address" next-address
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$port, GIOP 1.1" next-address
within 3000 next-address
ping --timeout 3 -q "corbaloc:iiop:1.2@127.0.0.1:$closed,iiop:1.2@127.0.0.1:$closed/NameService"
[ $rc = 1 ] && [ "$out" = "ior: corbaloc:iiop:1.2@127.0....: error: cannot connect to 127.0.0.1 port $closed: Connection refused" ] \
  && ok || bad "every address refuses: exit $rc: $out"

# --- several inputs, and standard input when none is named: each
# reference answered on its own line, by its input and line
printf '# refs\ncorbaloc:iiop:1.2@127.0.0.1:%s/a\ncorbaloc:iiop:1.2@127.0.0.1:%s/b\n' "$port" "$closed" >"$tmp/refs"
ping --timeout 3 "$tmp/refs" "corbaloc:iiop:1.2@127.0.0.1:$port/c"
[ $rc = 1 ] && ok || bad "several inputs, one refusing: exit $rc: $out"
has "$out" "$tmp/refs:2: object here (OBJECT_HERE)" several
has "$out" "ior: $tmp/refs:3: error: cannot connect to 127.0.0.1 port $closed" several
has "$out" "corbaloc:iiop:1.2@127.0....: object here (OBJECT_HERE)" several
out=$("$IOR" ping --timeout 3 <"$tmp/refs" 2>&1)
has "$out" "stdin:2: object here (OBJECT_HERE)" stdin

# --- a listener that accepts and says nothing: the timeout ends it
port=$(free_port)
listen silent "$port"
wait_port "$port" || bad "silent listener did not start"
ping --timeout 1 "corbaloc:iiop:1.2@127.0.0.1:$port/NameService"
[ $rc = 1 ] && ok || bad "silent: exit $rc: $out"
has "$out" "no reply within 1 s" timeout
within 2500 timeout

# --- a listener that answers garbage
port=$(free_port)
listen garbage "$port"
wait_port "$port" || bad "garbage listener did not start"
ping --timeout 3 "corbaloc:iiop:1.1@127.0.0.1:$port/NameService"
[ $rc = 1 ] && ok || bad "garbage: exit $rc: $out"
has "$out" "the reply is not GIOP (it begins 48 54 54 50)" garbage
within 3000 garbage

# --- a forward: exit 0 and the forward reference decoded
port=$(free_port)
listen forward "$port"
wait_port "$port" || bad "forward listener did not start"
ping --timeout 3 "corbaloc:iiop:1.2@127.0.0.1:$port/NameService"
[ $rc = 0 ] && ok || bad "forward: exit $rc: $out"
has "$out" "forwarded (OBJECT_FORWARD)" forward
has "$out" 'type_id: "IDL:Fwd:1.0"' forward
has "$out" "address: 127.0.0.1:2809" forward

# --- replies read as peers send them, or refused: a 1.2 forward aligned
# to 8 (as behind the status); a system exception with its minor code
# decoded; a reply in fragments, or for request 0, is no answer
port=$(free_port)
listen forward-aligned "$port"
wait_port "$port" || bad "forward-aligned listener did not start"
for v in 1.1 1.2; do
  ping --timeout 3 "corbaloc:iiop:$v@127.0.0.1:$port/NameService"
  [ $rc = 0 ] && ok || bad "forward-aligned $v: exit $rc: $out"
  has "$out" 'type_id: "IDL:Fwd:1.0"' "forward-aligned $v"
done
cases=(
  "exception|1|system exception (LOC_SYSTEM_EXCEPTION) from 127.0.0.1:PORT, GIOP 1.2|exception: TRANSIENT (minor 0x41540002, completed NO): TRANSIENT_ConnectFailed (omniORB)"
  "fragments|1|error: the reply comes in fragments, which are not read|"
  "zero|1|error: the LocateReply answers request 0, not 1|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r mode want line1 line2 <<<"$row"
  port=$(free_port)
  listen "$mode" "$port"
  wait_port "$port" || bad "$mode listener did not start"
  ping --timeout 3 "corbaloc:iiop:1.2@127.0.0.1:$port/NameService"
  [ "$rc" = "$want" ] && ok || bad "$mode: exit $rc: $out"
  has "$out" "${line1//PORT/$port}" "$mode"
  [ -z "$line2" ] || has "$out" "$line2" "$mode"
done

# --- port 0 is no TCP address: not connected to (an SSL-only server
# writes it)
ping --timeout 3 "corbaloc:iiop:1.2@127.0.0.1:0/x"
[ $rc = 1 ] && ok || bad "port 0: exit $rc: $out"
has "$out" "error: profiles[0] has port 0 (no plain TCP address) and names no socket" "port 0"
# An SSL-only reference: its secure address is tried over TLS (nothing
# listens there), and left out by --tls never.
ssl_port=$(free_port)
ssl_only=$("$IOR" encode --key-text echo --server "IPv4,127.0.0.1,$ssl_port,ssl" 2>/dev/null)
ping --timeout 3 --tls never "$ssl_only"
[ $rc = 1 ] && ok || bad "SSL only: exit $rc: $out"
has "$out" "error: profiles[0] has only an SSL address (port 0 for plain TCP), which --tls never leaves out" "SSL only"
ping --timeout 3 "$ssl_only"
[ $rc = 1 ] && ok || bad "SSL only, auto: exit $rc: $out"
has "$out" "error: cannot connect to 127.0.0.1 port $ssl_port: Connection refused" "SSL only, auto"

# --- a UNIX-domain socket: the module's own reference for a UNIX server
sock=$tmp/orb.sock
listen here "$sock"
for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.05; done
ref=$("$IOR" encode --type-id IDL:Echo:1.0 --key-text echo --server "UNIX,localhost,$sock")
ping --timeout 3 "$ref"
[ $rc = 0 ] && ok || bad "UNIX socket: exit $rc: $out"
has "$out" "object here (OBJECT_HERE) from unix:$sock" unix
# Nothing listens on a removed path.
ping --timeout 3 "$("$IOR" encode --key-text echo --server "UNIX,localhost,$tmp/none.sock")"
[ $rc = 1 ] && ok || bad "no socket: exit $rc: $out"
has "$out" "cannot connect to $tmp/none.sock" "no socket"

# --- usage
"$IOR" ping --timeout 0 corbaloc:iiop:127.0.0.1/x >/dev/null 2>&1
[ $? = 2 ] && ok || bad "timeout 0 is usage"
"$IOR" ping --timeout abc corbaloc:iiop:127.0.0.1/x >/dev/null 2>&1
[ $? = 2 ] && ok || bad "timeout abc is usage"

echo "cli-ping: $pass passed, $fail failed"
[ "$fail" = 0 ]
