#!/usr/bin/env bash
# ior names against omniORB's naming service on a free loopback port (a
# live object, a dead one, a nested context with a binding, a context bound
# inside itself, a context of 150 bindings that list hands out through a
# binding iterator), bound with omniORB's nameclt; then against small
# python3 services on 127.0.0.1 that answer garbage, claim a 4 GB reply,
# never answer, or list without end. Every case ends within its timeout.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"
# Runs ior names; sets out (stdout), err (stderr), rc and the elapsed ms.
names() {
  local t0
  t0=$(date +%s%N)
  out=$("$IOR" names "$@" 2>"$tmp/err")
  rc=$?
  err=$(cat "$tmp/err")
  elapsed=$((($(date +%s%N) - t0) / 1000000))
}
row() { grep -E "^$1 " <<<"$out"; }
within() { [ "$elapsed" -lt "$1" ] && ok || bad "$2: took ${elapsed} ms, more than $1 ms"; }

# A listener that accepts and never answers, for objects whose calls time out.
cat >"$tmp/silent.py" <<'PY'
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(64)
time.sleep(60)
PY

# --- omniNames
if ! command -v omniNames >/dev/null || ! command -v nameclt >/dev/null; then
  bad "omniNames or nameclt is not installed (omniorb-nameserver, omniorb)"
else
  port=$(free_port)
  mkdir "$tmp/names"
  omniNames -start "$port" -logdir "$tmp/names" -errlog "$tmp/names/err.log" \
    -ORBendPoint "giop:tcp:127.0.0.1:$port" >"$tmp/names/out.log" 2>&1 &
  ns_pid=$!
  pids+=($ns_pid)
  ns=corbaloc:iiop:127.0.0.1:$port/NameService
  if wait_port "$port"; then
    export ORBInitRef=NameService=$ns
    # The root context's own reference, as omniNames logs it (the log may
    # come a moment after the port opens).
    root=
    for _ in $(seq 50); do
      root=$(grep -ho 'IOR:[0-9a-f]*' "$tmp/names/err.log" "$tmp/names/out.log" 2>/dev/null | head -1)
      [ -n "$root" ] && break
      sleep 0.1
    done
    [ -n "$root" ] && ok || bad "omniNames logged no root context"
    closed=$(free_port)
    dead=$("$IOR" encode --type-id IDL:Dead:1.0 --key-text dead --server "IPv4,127.0.0.1,$closed")
    nameclt bind live "$root" >/dev/null
    nameclt bind dead.obj "$dead" >/dev/null
    nested=$(nameclt bind_new_context nested)
    nameclt bind nested/inner "$root" >/dev/null
    nameclt -advanced bind_context nested/self "$nested" >/dev/null

    names --timeout 5 "$ns"
    [ $rc = 1 ] && ok || bad "a dead object: exit $rc, not 1: $out $err"
    has "$(row live)" "object   here" live
    has "$(row dead.obj)" "no answer" dead
    has "$(row dead.obj)" "127.0.0.1:$closed: cannot connect to 127.0.0.1 port $closed: Connection refused" dead
    has "$(row dead.obj)" "IDL:Dead:1.0" dead
    has "$(row nested)" "context  here" nested
    has "$(row nested/inner)" "127.0.0.1:$port" inner
    has "$(row nested/self)" "listed already" cycle
    [ "$(grep -c '^nested/self' <<<"$out")" = 1 ] && ok || bad "the cycle was listed twice: $out"
    has "$(row live)" "IDL:omg.org/CosNaming/NamingContextExt:1.0" "type id"
    has "$(row live)" "1 warning" findings
    has "$(tail -1 <<<"$out")" "5 bound, 4 answering, 1 dead, 5 with findings" summary
    [ -z "$err" ] && ok || bad "stderr in a pipe: $err"

    names --json "$ns"
    python3 - "$out" <<'PY' && ok || bad "--json: $out"
import json, sys
rows = [json.loads(l) for l in sys.argv[1].splitlines()]
by = {r["name"]: r for r in rows}
assert sorted(by) == ["dead.obj", "live", "nested", "nested/inner", "nested/self"], by.keys()
assert by["live"]["answers"] and by["live"]["status"] == "OBJECT_HERE" and by["live"]["round_trip_us"] >= 0
assert not by["dead.obj"]["answers"] and "Connection refused" in by["dead.obj"]["detail"]
assert by["nested"]["binding"] == "context" and by["nested/self"]["note"] == "listed already"
assert by["live"]["findings"][0]["path"] == "profiles[0].host"
PY

    # A context inside the service, by corbaname:, and one that is not there.
    names "corbaname:iiop:127.0.0.1:$port#nested"
    [ $rc = 0 ] && ok || bad "corbaname#nested: exit $rc: $out $err"
    has "$out" "2 bound, 2 answering, 0 dead" "corbaname#nested"
    names "corbaname:iiop:127.0.0.1:$port#nope"
    [ $rc = 1 ] && ok || bad "corbaname#nope: exit $rc"
    has "$err" "nope: USER_EXCEPTION NotFound (missing_node)" "corbaname#nope"
    names --depth 0 "$ns"
    has "$(row nested)" "not listed: deeper than --depth 0" depth
    grep -q '^nested/inner' <<<"$out" && bad "--depth 0 listed nested" || ok

    # Progress on a terminal only.
    if command -v script >/dev/null; then
      tty_out=$(script -qfec "$IOR names $ns >/dev/null" /dev/null 2>&1)
      has "$tty_out" "of 5 bindings" "progress on a terminal"
    fi

    # 150 bindings: list gives 100 and a binding iterator for the rest;
    # objects that never answer time out side by side, not one after another.
    nameclt bind_new_context many >/dev/null
    for i in $(seq 1 150); do echo "bind many/o$i $root"; done >"$tmp/binds"
    while read -r _ n ref; do nameclt bind "$n" "$ref" >/dev/null; done <"$tmp/binds"
    names "corbaname:iiop:127.0.0.1:$port#many"
    [ $rc = 0 ] && ok || bad "150 bindings: exit $rc: $err"
    has "$(tail -1 <<<"$out")" "150 bound, 150 answering" "through the iterator"
    names --max 120 "corbaname:iiop:127.0.0.1:$port#many"
    [ $rc = 1 ] && ok || bad "--max 120: exit $rc"
    has "$err" "stopped at --max 120 bindings" "--max"

    silent=$(free_port)
    python3 "$tmp/silent.py" "$silent" &
    pids+=($!)
    wait_port "$silent"
    nameclt bind_new_context slow >/dev/null
    for i in 1 2 3 4 5 6; do
      nameclt bind "slow/s$i" "$("$IOR" encode --type-id IDL:Slow:1.0 --key-text "s$i" --server "IPv4,127.0.0.1,$silent")" >/dev/null
    done
    names --timeout 1 "corbaname:iiop:127.0.0.1:$port#slow"
    [ $rc = 1 ] && ok || bad "silent objects: exit $rc"
    has "$out" "0 answering, 6 dead" "silent objects"
    has "$(row s1)" "no reply within 1.0 s" "silent objects"
    within 3500 "six silent objects with --jobs 8"

    kill "$ns_pid" 2>/dev/null
    wait "$ns_pid" 2>/dev/null
  else
    bad "omniNames did not start: $(cat "$tmp/names/err.log" "$tmp/names/out.log")"
  fi
fi

# --- hostile services: garbage, a 4 GB claim, silence, a list that never ends
cat >"$tmp/hostile.py" <<'PY'
import socket, struct, sys, threading, time
mode, port = sys.argv[1], int(sys.argv[2])
def cdr_string(s):
    b = s.encode() + b"\0"
    return struct.pack("<I", len(b)) + b
def al(b, k):
    return b + b"\0" * (-len(b) % k)
def ior(key):
    prof = b"\x01\x01\x02\x00" + cdr_string("127.0.0.1")
    prof = al(prof, 2) + struct.pack("<H", port)
    prof = al(prof, 4) + struct.pack("<I", len(key)) + key
    prof = al(prof, 4) + struct.pack("<I", 0)
    out = al(cdr_string("IDL:omg.org/CosNaming/BindingIterator:1.0"), 4)
    return out + struct.pack("<III", 1, 0, len(prof)) + prof
def bindings(start, n):
    out = struct.pack("<I", n)
    for i in range(start, start + n):
        out = al(al(out, 4) + struct.pack("<I", 1) + cdr_string("b%d" % i), 4) + cdr_string("")
        out = al(out, 4) + struct.pack("<I", 0)
    return out
counter = [0]
def recv_exact(c, n):
    b = b""
    while len(b) < n:
        k = c.recv(n - len(b))
        if not k:
            raise EOFError
        b += k
    return b
def serve(c):
    try:
        while True:
            head = recv_exact(c, 12)
            body = recv_exact(c, struct.unpack("<I", head[8:12])[0])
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
                time.sleep(30)
                return
            # endless: every list and next_n gives 10 more and more to come
            if op == "list":
                res = al(bindings(counter[0], 10), 4) + ior(b"iterator")
            elif op == "next_n":
                res = b"\x01\0\0\0" + bindings(counter[0], 10)
            elif op == "resolve":
                res = ior(b"obj")
            else:
                res = b""
            counter[0] += 10
            reply = struct.pack("<III", rid, 0, 0) + res
            c.sendall(b"GIOP\x01\x02\x01\x01" + struct.pack("<I", len(reply)) + reply)
    except Exception:  # a LocateRequest, a closed connection: this service reads none of them
        pass
    finally:
        c.close()
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", port))
s.listen(64)
s.settimeout(20)
end = time.time() + 40
while time.time() < end:
    try:
        c, _ = s.accept()
    except socket.timeout:
        break
    threading.Thread(target=serve, args=(c,), daemon=True).start()
PY
for mode in garbage huge silent endless; do
  hp=$(free_port)
  python3 "$tmp/hostile.py" "$mode" "$hp" &
  hpid=$!
  pids+=($hpid)
  wait_port "$hp" || bad "$mode: the listener did not start"
  # The listener reads GIOP 1.2 requests; the sweep speaks the version of the profile.
  names --timeout 1 --max 50 "corbaloc:iiop:1.2@127.0.0.1:$hp/NameService"
  [ $rc = 1 ] && ok || bad "$mode: exit $rc, not 1: $out $err"
  within 5000 "$mode"
  case $mode in
    garbage) has "$err" "the reply is not GIOP (it begins 48 54 54 50)" garbage ;;
    huge) has "$err" "the reply claims 4294967280 octets" huge ;;
    silent) has "$err" "no reply within 1.0 s" silent ;;
    endless) has "$err" "stopped at --max 50 bindings" endless ;;
  esac
  kill "$hpid" 2>/dev/null
  wait "$hpid" 2>/dev/null
done

# --- usage
for bad_args in "--jobs 0" "--timeout 0" "--max 0" "a b"; do
  # shellcheck disable=SC2086
  names $bad_args
  [ $rc = 2 ] && ok || bad "names $bad_args: exit $rc, not 2"
done

echo "cli-names: $pass passed, $fail failed"
[ "$fail" = 0 ]
