#!/usr/bin/env bash
# ior ping and ior names against omniORB servers started here, on
# 127.0.0.1 and on UNIX-domain sockets in a temporary folder: omniNames,
# and the tests' own omniorb-forwarder, whose servant locator forwards or
# raises system exceptions, run at GIOP 1.0, 1.1 and 1.2 (its
# -ORBmaxGIOPVersion sets the version of its profiles and of its replies).
# References of several profiles, each with a key of its own, are made here
# (python3) from the keys the servers give out. A GIOP 1.2 LocateReply that
# forwards is read as omniORB's client (omniorb-locate) reads it.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}" "${OMNIORB_FORWARDER:?omniorb-forwarder was not built (libomniorb4-dev)}" \
  "${OMNIORB_LOCATE:?omniorb-locate was not built (libomniorb4-dev)}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"

# A little-endian IOR of IIOP 1.2 profiles, one per argument HOST:PORT:KEYHEX
# (KEYHEX empty for an empty key), in that order.
export PYTHONPATH=$IOP_SOURCE_DIR/tests/support
cat >"$tmp/make-ior.py" <<'PY'
import sys
from giop_octets import iiop_profile, stringified
profiles = []
for arg in sys.argv[1:]:
    host, port, key = arg.rsplit(":", 2)
    profiles.append(iiop_profile(host, int(port), bytes.fromhex(key)))
print(stringified("IDL:Test:1.0", profiles))
PY
make_ior() { python3 "$tmp/make-ior.py" "$@"; }
key_of() { "$IOR" decode --json "$1" | sed -n 's/.*"object_key":{"hex":"\([0-9a-f]*\)".*/\1/p' | head -1; }

# Runs ior; sets out (standard output and error together) and rc.
run() {
  out=$("$IOR" "$@" 2>&1)
  rc=$?
}

# Starts the forwarder with the ORB options given; its references are
# then in $tmp/fwd.N as "NAME IOR:...", N counting the servers started.
servers=0
forwarder() {
  servers=$((servers + 1))
  local refs=$tmp/fwd.$servers
  "$OMNIORB_FORWARDER" "$@" >"$refs" 2>"$refs.err" &
  pids+=($!)
  for _ in $(seq 200); do grep -q '^ready$' "$refs" && return 0; sleep 0.05; done
  bad "the forwarder did not start: $(cat "$refs.err")"
  return 1
}
ref() { sed -n "s/^$1 //p" "$tmp/fwd.$servers"; }

# --- omniNames, whose root context the forwarder forwards to
port=$(free_port)
mkdir "$tmp/names"
omniNames -start "$port" -logdir "$tmp/names" -errlog "$tmp/names/err.log" \
  -ORBendPoint "giop:tcp:127.0.0.1:$port" >"$tmp/names/out.log" 2>&1 &
pids+=($!)
wait_port "$port" || bad "omniNames did not start: $(cat "$tmp/names/err.log")"
root=$(omninames_root "$tmp/names")
[ -n "$root" ] || bad "omniNames logged no root reference"
names_ref="corbaloc:iiop:1.2@127.0.0.1:$port/NameService"
nameclt -ORBInitRef "NameService=$names_ref" bind_new_context ctx >/dev/null 2>&1 || bad "nameclt bind_new_context"

# --- the forwarder at each GIOP version. omniORB answers a LocateRequest
# for an object of a servant locator with OBJECT_HERE without asking the
# locator; a Request reaches the locator, whose ForwardRequest becomes a
# LOCATION_FORWARD reply, and its exceptions SYSTEM_EXCEPTION replies.
for v in 1.0 1.1 1.2; do
  forwarder -ORBendPoint giop:tcp:127.0.0.1:0 -ORBmaxGIOPVersion "$v" "$root" || continue
  for name in here forward gone; do
    run ping --timeout 5 "$(ref $name)"
    [ $rc = 0 ] && ok || bad "$v $name: exit $rc: $out"
    has "$out" "object here (OBJECT_HERE) from 127.0.0.1:" "$v $name"
    has "$out" ", GIOP $v, round trip" "$v $name"
  done
  # The sweep's requests go in the version of the profile they go to (a
  # server of 1.0 answers a 1.2 request with MessageError); the forward
  # leads to omniNames, whose context is listed.
  run names --timeout 5 "$(ref forward)"
  [ $rc = 0 ] && ok || bad "$v names through the forward: exit $rc: $out"
  has "$out" "ctx " "$v names through the forward"
  # System exceptions with their minor codes decoded, one line each.
  run names --timeout 5 "$(ref transient)"
  [ $rc = 1 ] && ok || bad "$v names transient: exit $rc: $out"
  has "$out" "the naming context: SYSTEM_EXCEPTION TRANSIENT (minor 0x41540002, completed NO): TRANSIENT_ConnectFailed (omniORB)" \
    "$v names transient"
  run names --timeout 5 "$(ref gone)"
  has "$out" "SYSTEM_EXCEPTION OBJECT_NOT_EXIST (minor 0x4f4d0004, completed NO): OMG minor 4: object adapter inactive" \
    "$v names gone"
done

# --- the forward object bound in omniNames: the sweep asks it, and omniORB
# says it is here
nameclt -ORBInitRef "NameService=$names_ref" bind fwd "$(ref forward)" >/dev/null 2>&1 || bad "nameclt bind fwd"
run names --timeout 5 "$names_ref"
[ $rc = 0 ] && ok || bad "names with fwd bound: exit $rc: $out"
grep -qE '^fwd +object +here ' <<<"$out" && ok || bad "fwd binding: $out"

# --- each address with the key of its own profile: profile 0 dead (key
# "stale"), profile 1 the live omniNames with its own key. It was sent
# profile 0's key, and answered UNKNOWN_OBJECT.
closed=$(free_port)
two=$(make_ior "127.0.0.1:$closed:$(printf stale | od -An -tx1 | tr -d ' \n')" "127.0.0.1:$port:$(key_of "$root")")
run ping --timeout 5 "$two"
[ $rc = 0 ] && ok || bad "stale, then live: exit $rc: $out"
has "$out" "note: cannot connect to 127.0.0.1 port $closed: Connection refused; trying the next address" "stale, then live"
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$port, GIOP 1.2" "stale, then live"
# The decode note that an ORB drops all keys but the first is not true of
# ping, and is left out of its output; decode keeps it.
grep -qF "drops the others" <<<"$out" && bad "stale, then live: the first-key note: $out" || ok
run decode "$two"
has "$out" "note: profiles[1].object_key: the profiles carry different object keys: an ORB on iop-profiles uses the first one and drops the others" "decode of two keys"
# The live one first, with the stale key behind it: the stale key goes
# nowhere.
run ping --timeout 5 "$(make_ior "127.0.0.1:$port:$(printf stale | od -An -tx1 | tr -d ' \n')" "127.0.0.1:$port:$(key_of "$root")")"
has "$out" "unknown object (UNKNOWN_OBJECT) from 127.0.0.1:$port" "live address, stale key"

# --- an address once per reference: 15,000 profiles of one refused
# address, then the live one, give one note; the same address in other
# spellings is the same address.
args=()
for _ in $(seq 15000); do args+=("127.1:$closed:"); done
make_ior "${args[@]}" "127.0.0.1:$closed:" "2130706433:$closed:" "127.0.0.1:$port:$(key_of "$root")" >"$tmp/many.ior"
run ping --timeout 10 "$tmp/many.ior"
[ $rc = 0 ] && ok || bad "15,000 refused profiles: exit $rc: $(head -c 2000 <<<"$out")"
[ "$(grep -c 'trying the next address' <<<"$out")" = 1 ] && ok || bad "15,000 refused profiles: notes: $(grep 'note:' <<<"$out")"
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$port" "15,000 refused profiles"

# --- the numeric address connected to, where the reference writes another
for host in 127.1 2130706433 0x7f.1 0177.0.0.1 localhost; do
  run ping --timeout 5 "corbaloc:iiop:1.2@$host:$port/NameService"
  has "$out" "object here (OBJECT_HERE) from $host:$port (127.0.0.1), GIOP 1.2" "address of $host"
done
run ping --timeout 5 "corbaloc:iiop:1.2@127.1:$closed/NameService"
has "$out" "error: cannot connect to 127.1 (127.0.0.1) port $closed: Connection refused" "refused 127.1"

# --- omniORB on a UNIX-domain socket only: its profile has port 0 and the
# socket path in TAG_OMNIORB_UNIX_TRANS
sock=$tmp/sock
forwarder -ORBendPoint "giop:unix:$sock" && {
  run ping --timeout 5 "$(ref here)"
  [ $rc = 0 ] && ok || bad "unix only: exit $rc: $out"
  [ "$out" = "$(ref here | cut -c1-24)...: object here (OBJECT_HERE) from unix:$sock (TAG_OMNIORB_UNIX_TRANS at profiles[0].components[2]), GIOP 1.2, round trip ${out##*round trip }" ] \
    && ok || bad "unix only: $out"
  grep -q 'port 0' <<<"$out" && bad "unix only: port 0 tried: $out" || ok
  run names --timeout 5 "$(ref transient)"
  has "$out" "TRANSIENT_ConnectFailed (omniORB)" "names over the socket"
}
# On TCP and a socket, with the TCP port turned to a closed one: the
# refusal is a note, and the socket answers.
forwarder -ORBendPoint giop:tcp:127.0.0.1:0 -ORBendPoint "giop:unix:$tmp/sock2" && {
  run ping --timeout 5 "$("$IOR" rewrite --host 127.0.0.1 --port "$closed" "$(ref here)" 2>/dev/null)"
  [ $rc = 0 ] && ok || bad "tcp refused, socket: exit $rc: $out"
  has "$out" "note: cannot connect to 127.0.0.1 port $closed: Connection refused; trying the next address" "tcp refused, socket"
  has "$out" "object here (OBJECT_HERE) from unix:$tmp/sock2 (TAG_OMNIORB_UNIX_TRANS at profiles[0].components[2])" \
    "tcp refused, socket"
  # The TCP address answers: the socket is not tried.
  run ping --timeout 5 "$(ref here)"
  has "$out" "object here (OBJECT_HERE) from 127.0.0.1:" "tcp first"
}

# --- a GIOP 1.2 LocateReply that forwards, from a listener here: the key
# "start" is forwarded to the listener's own key "fwd", which is here; the
# forward right behind the status (as Combat writes it), or behind 4
# octets that align it to 8. omniORB's client reads the first and refuses
# the second; ping reads both.
cat >"$tmp/forwarding.py" <<'PY'
import struct, sys
from giop_octets import ior_body, iiop_profile, recv_exact, serve_tcp, stringified
padded, port = sys.argv[1] == "padded", int(sys.argv[2])
def ior(key):
    return ior_body("IDL:Fwd:1.0", [iiop_profile("127.0.0.1", port, key)])
if sys.argv[3:] == ["ior"]:
    print(stringified("IDL:Fwd:1.0", [iiop_profile("127.0.0.1", port, b"start")]))
    sys.exit()
def serve(c):
    try:
        while True:
            head = recv_exact(c, 12)
            e = "<" if head[6] & 1 else ">"
            body = recv_exact(c, struct.unpack(e + "I", head[8:12])[0])
            if head[7] != 3 or head[5] != 2:  # LocateRequests of 1.2 only
                return
            rid, klen = struct.unpack(e + "I", body[:4])[0], struct.unpack(e + "I", body[8:12])[0]
            if body[12:12 + klen] == b"fwd":
                reply = struct.pack("<II", rid, 1)
            else:
                reply = struct.pack("<II", rid, 2) + (b"\0" * 4 if padded else b"") + ior(b"fwd")
            c.sendall(b"GIOP\x01\x02\x01\x04" + struct.pack("<I", len(reply)) + reply)
    except (EOFError, OSError):
        pass
    finally:
        c.close()
serve_tcp(port, serve)
PY
for row in "unpadded|here" "padded|MARSHAL"; do
  IFS='|' read -r layout omniorb <<<"$row"
  fp=$(free_port)
  python3 "$tmp/forwarding.py" "$layout" "$fp" &
  pids+=($!)
  wait_port "$fp" || bad "$layout: the listener did not start"
  start=$(python3 "$tmp/forwarding.py" "$layout" "$fp" ior)
  [ "$("$OMNIORB_LOCATE" "$start")" = "$omniorb" ] && ok || bad "$layout: omniORB says $("$OMNIORB_LOCATE" "$start")"
  run ping --timeout 5 "$start"
  [ $rc = 0 ] && ok || bad "$layout: exit $rc: $out"
  has "$out" "forwarded (OBJECT_FORWARD) from 127.0.0.1:$fp, GIOP 1.2" "$layout"
  has "$out" 'type_id: "IDL:Fwd:1.0"' "$layout"
done

echo "interop-omniorb-ping: $pass passed, $fail failed"
[ "$fail" = 0 ]
