#!/usr/bin/env bash
# ior names against omniORB's naming service on a free loopback port (a
# live object, a dead one, a nested context with a binding, a context bound
# inside itself, a context of 150 bindings that list hands out through a
# binding iterator), bound with omniORB's nameclt, and corbaname: URLs
# into it for every command; then against the tests' own hostile naming
# service (support/fake_naming.py) on 127.0.0.1: garbage, a 4 GB reply,
# silence, a list without end, an object that is not a context, a name of
# 200,000 characters, references of 20,000 profiles, resolves that hang,
# and references to a UNIX socket. Every case ends within its timeout.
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
  if start_omninames; then
    port=$names_port
    ns=corbaloc:iiop:127.0.0.1:$port/NameService
    export ORBInitRef=NameService=$ns
    root=$(omninames_root "$tmp/names")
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

    # A fractional timeout is that many seconds, not a few milliseconds.
    names --timeout 0.5 "$ns"
    has "$(tail -1 <<<"$out")" "5 bound, 4 answering, 1 dead" "--timeout 0.5"
    has "$(row live)" "object   here" "--timeout 0.5"
    out=$("$IOR" ping --timeout 0.5 "$ns" 2>&1) && ok || bad "ping --timeout 0.5: $out"

    # JSON: the values, the reference each binding resolved to, the schema.
    names --json "$ns"
    live_ref=$("$IOR" resolve "corbaname:iiop:127.0.0.1:$port#live")
    python3 - "$out" "$closed" >"$tmp/live.ref" <<'PY' && ok || bad "--json reference: $out"
import json, sys
rows = {r["name"]: r for r in map(json.loads, sys.argv[1].splitlines())}
assert all(r["schema"] == 2 for r in rows.values())
assert rows["dead.obj"]["addresses"] == ["127.0.0.1:" + sys.argv[2]], rows["dead.obj"]
print(rows["live"]["reference"])
PY
    # The same reference as resolve gives (omniNames' padding octets vary).
    o=$("$IOR" compare --strict "$(cat "$tmp/live.ref")" "$live_ref" 2>&1) && ok || bad "--json reference: $o"

    # corbaname: wherever a reference is, resolved through the service.
    cn="corbaname:iiop:127.0.0.1:$port#live"
    for cmd in "decode --brief" "check" "ping --timeout 2" "corbaloc" "explain" "resolve"; do
      # shellcheck disable=SC2086
      o=$("$IOR" $cmd "$cn" 2>&1)
      [ $? = 0 ] && ok || bad "$cmd corbaname: $o"
    done
    has "$("$IOR" decode --brief "$cn")" "NamingContextExt" "decode corbaname"
    has "$("$IOR" ping "$cn")" "object here (OBJECT_HERE) from 127.0.0.1:$port" "ping corbaname"
    o=$("$IOR" compare "$cn" "$root" 2>&1)
    [ $? = 0 ] && ok || bad "compare corbaname with the reference it names: $o"
    printf '%s\n' "corbaname:iiop:127.0.0.1:$port#nested/inner" "# a comment" "  $cn  " >"$tmp/named.txt"
    o=$("$IOR" resolve "$tmp/named.txt")
    [ "$(wc -l <<<"$o")" = 2 ] && [ "$(sort -u <<<"$o" | wc -l)" = 1 ] && ok || bad "corbaname: in a file: $o"
    [ "$("$IOR" resolve "corbaname:iiop:127.0.0.1:$port")" = "$("$IOR" decode --rewrite "$ns")" ] && ok ||
      bad "corbaname: without a name is the context itself"
    o=$("$IOR" decode "corbaname:iiop:127.0.0.1:$port#nope" 2>&1)
    [ $? = 1 ] && ok || bad "decode of a name not bound: exit $?"
    has "$o" "ior: corbaname:iiop:127.0.0.1...: error: nope: USER_EXCEPTION NotFound (missing_node)" "decode corbaname#nope"
    o=$("$IOR" resolve --timeout 0.5 "corbaname:iiop:127.0.0.1:$closed#x" 2>&1)
    [ $? = 1 ] && ok || bad "resolve from a closed port"
    has "$o" "x: 127.0.0.1:$closed: cannot connect to 127.0.0.1 port $closed: Connection refused" "resolve, closed"
    o=$("$IOR" resolve "corbaname:iiop:127.0.0.1:$port#a%zz" 2>&1)
    [ $? = 1 ] && ok || bad "a malformed corbaname: URL"
    has "$o" "not followed by two hex digits" "a malformed corbaname: URL"
    "$IOR" decode --timeout 0 "$cn" >/dev/null 2>&1
    [ $? = 2 ] && ok || bad "decode --timeout 0 is a usage error"

    # An object that is not a naming context: omniNames' own binding
    # iterator (list with how_many 0 hands one out), which omniORB answers
    # list with BAD_OPERATION for.
    iterator=$(python3 - "$port" <<'PY'
import os, socket, struct, sys
sys.path.insert(0, os.environ["IOP_SOURCE_DIR"] + "/tests/support")
from giop_octets import cdr_string, pad, recv_exact
key = b"NameService"
m = b"\0" * 12 + struct.pack("<I", 1) + b"\x03\0\0\0" + struct.pack("<H", 0)
m = pad(m) + struct.pack("<I", len(key)) + key
m = pad(pad(m) + cdr_string("list")) + struct.pack("<I", 0)
m = pad(m, 8) + struct.pack("<I", 0)  # how_many 0: every binding in the iterator
m = b"GIOP\x01\x02\x01\x00" + struct.pack("<I", len(m) - 12) + m[12:]
c = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
c.sendall(m)
head = recv_exact(c, 12)
e = "<" if head[6] & 1 else ">"
r = recv_exact(c, struct.unpack(e + "I", head[8:12])[0])
# request id, status, no service contexts, then the empty binding list
assert struct.unpack(e + "III", r[:12]) == (1, 0, 0) and struct.unpack(e + "I", r[12:16])[0] == 0, r[:16]
print("IOR:" + (bytes([1 if e == "<" else 0, 0, 0, 0]) + r[16:]).hex())
PY
)
    has "$("$IOR" decode --brief "$iterator" 2>&1)" "IDL:omg.org/CosNaming/BindingIterator:1.0" "omniNames' iterator"
    names --timeout 5 "$iterator"
    [ $rc = 1 ] && ok || bad "names of an iterator: exit $rc"
    has "$err" "error: not a naming context: it answers BAD_OPERATION (minor 0x41540026, completed NO): BAD_OPERATION_UnRecognisedOperationName (omniORB)" \
      "names of an object that is no context"
    [ -z "$out" ] && ok || bad "names of an iterator printed: $out"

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
    has "$(row s1)" "no reply within 1 s" "silent objects"
    within 3500 "six silent objects with --jobs 8"

  else
    bad "omniNames did not start: $(cat "$tmp/names/err.log" "$tmp/names/out.log")"
  fi
fi

# --- hostile services: the tests' own naming service, misbehaving
fake="$(dirname "$0")/support/fake_naming.py"
# Starts the fake service in a mode on a free port: $hp, $hpid.
fake_start() {
  hp=$(free_port)
  python3 "$fake" "$1" "$hp" "${2:-}" &
  hpid=$!
  pids+=($hpid)
  wait_port "$hp" || bad "$1: the fake service did not start"
  # It reads GIOP 1.2 requests; the sweep speaks the version of the profile.
  hs=corbaloc:iiop:1.2@127.0.0.1:$hp/NameService
}
fake_stop() { kill "$hpid" 2>/dev/null; wait "$hpid" 2>/dev/null; }

for mode in garbage huge silent endless notcontext; do
  fake_start $mode
  names --timeout 1 --max 50 "$hs"
  [ $rc = 1 ] && ok || bad "$mode: exit $rc, not 1: $out $err"
  within 5000 "$mode"
  case $mode in
    garbage) has "$err" "the reply is not GIOP (it begins 48 54 54 50)" garbage ;;
    huge) has "$err" "the reply claims 4294967280 octets" huge ;;
    silent) has "$err" "no reply within 1 s" silent ;;
    endless) has "$err" "stopped at --max 50 bindings" endless ;;
    notcontext)
      [ "$err" = "ior: $(cut -c1-24 <<<"$hs")...: error: not a naming context: it answers BAD_OPERATION (minor 0x41540026, completed NO): BAD_OPERATION_UnRecognisedOperationName (omniORB)" ] &&
        ok || bad "not a context: $err"
      o=$("$IOR" resolve "corbaname:iiop:1.2@127.0.0.1:$hp#a" 2>&1)
      has "$o" "a: not a naming context: it answers BAD_OPERATION" "resolve in an object" ;;
  esac
  fake_stop
done

# One name of 200,000 characters: every cell of the table stays bounded, the
# cut is marked; the JSON holds the name whole, and as a value: the escape
# character is in it, not "\x1b".
fake_start longname 200000
names --timeout 1 "$hs"
widest=$(awk '{ if (length($0) > w) w = length($0) } END { print w }' <<<"$out")
[ "$widest" -lt 700 ] && ok || bad "a row of $widest characters"
has "$out" "$(printf 'n%.0s' $(seq 57))...  object" "the cut name"
has "$out" 'esc\x1b]0;title\x07' "an escape in the table, escaped"
has "$(tail -1 <<<"$out")" "7 bound, 0 answering, 7 dead" "long name summary"
"$IOR" names --json --timeout 1 "$hs" >"$tmp/long.json" 2>/dev/null
python3 - "$tmp/long.json" <<'PY' && ok || bad "--json of a long name"
import json, sys
rows = {r["name"]: r for r in map(json.loads, open(sys.argv[1]))}
assert "n" * 200000 in rows and "esc\x1b]0;title\x07" in rows, [k[:20] for k in rows]
assert rows["b0"]["type_id"] == "IDL:Obj:1.0" and rows["b0"]["schema"] == 2
PY
fake_stop

# References of 20,000 profiles each: what a binding holds is let go once its
# row is made, so 30 of them take little more than 3.
fake_start bigrefs 30
rss() {
  # What the sanitizers keep of memory freed would count as held.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0:thread_local_quarantine_size_kb=0" python3 - "$IOR" names "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}
many=$(rss --timeout 5 "$hs")
fake_stop
fake_start bigrefs 3
few=$(rss --timeout 5 "$hs")
names --timeout 5 "$hs"
has "$(row b0)" "127.0.0.1:$hp +19999" "the first address and how many more"
fake_stop
[ "$many" -lt $((few * 2)) ] && ok || bad "30 big references took $many KB, 3 took $few KB"

# Names of 30,000 characters, 100 a list, without end: bindings are listed
# only as fast as they are resolved, so the 1,500 more names of --max 2000
# (90 MB of them, held twice) add far less than they hold.
fake_start hugenames 30000
few=$(rss --timeout 2 --max 500 "$hs")
many=$(rss --timeout 2 --max 2000 "$hs")
[ "$many" -lt $((few + 45000)) ] && ok || bad "2,000 huge names took $many KB, 500 took $few KB"
fake_stop

# Resolves that hang: the service is given up after 3 timeouts in a row and
# the bindings it leaves are listed as not reached; --deadline ends the sweep.
fake_start hang
names --timeout 0.3 "$hs"
[ $rc = 1 ] && ok || bad "hang: exit $rc"
within 3000 "given up"
has "$err" "127.0.0.1:$hp: given up after 3 timeouts in a row; " "given up"
[ "$(grep -c 'not reached: 127.0.0.1:'"$hp"' was given up after 3 timeouts in a row' <<<"$out")" -ge 10 ] && ok ||
  bad "bindings not reached: $out"
has "$(tail -1 <<<"$out")" "30 bound, 0 answering, 30 dead, 0 with findings, " "hang summary"
has "$(tail -1 <<<"$out")" " not reached" "hang summary"
names --timeout 5 --jobs 2 --deadline 1 "$hs"
within 2500 "--deadline 1"
# How many calls were left depends on how far the two jobs got in the second.
grep -qE 'the --deadline of 1 s passed; [0-9]+ calls not made' <<<"$err" && ok || bad "--deadline: $err"
has "$(row b29)" "not reached: the --deadline of 1 s passed" "--deadline row"
fake_stop

# A service that hands out a UNIX-socket reference: not connected to, and
# listed with the reason, unless --allow-local.
sock="$tmp/local.sock"
python3 - "$sock" "$tmp/accepted" <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
s.settimeout(30)
try:
    while True:
        c, _ = s.accept()
        open(sys.argv[2], "a").write("accepted\n")
        c.close()
except OSError:
    pass
PY
pids+=($!)
for _ in $(seq 50); do [ -S "$sock" ] && break; sleep 0.1; done
unix_ref=$("$IOR" encode --type-id IDL:Local:1.0 --key-text k --server "UNIX,h,$sock")
fake_start handout "${unix_ref#IOR:}"
names --timeout 1 "$hs"
[ $rc = 1 ] && ok || bad "a local socket handed out: exit $rc"
has "$(row b0)" "not pinged" "a local socket handed out"
has "$(tail -1 <<<"$out")" "3 bound, 0 answering, 3 dead, 0 with findings, 3 not pinged" "not pinged, summed up"
has "$(row b0)" "not connecting to $sock, a UNIX-domain socket, handed out by a naming service (--allow-local connects)" "why"
o=$("$IOR" ping --timeout 1 "corbaname:iiop:1.2@127.0.0.1:$hp#b0" 2>&1)
[ $? = 1 ] && ok || bad "ping of a local socket handed out: $o"
has "$o" "error: not connecting to $sock, a UNIX-domain socket, handed out by a naming service (--allow-local connects)" "ping corbaname, local socket"
[ ! -e "$tmp/accepted" ] && ok || bad "the tool connected to the local socket"
names --timeout 1 --allow-local "$hs"
[ -e "$tmp/accepted" ] && ok || bad "--allow-local did not connect"
grep -q "not pinged" <<<"$out" && bad "--allow-local: $out" || ok
fake_stop

# --- usage
for bad_args in "--jobs 0" "--timeout 0" "--max 0" "--deadline 0" "--deadline -1" "a b"; do
  # shellcheck disable=SC2086
  names $bad_args
  [ $rc = 2 ] && ok || bad "names $bad_args: exit $rc, not 2"
done

echo "cli-names: $pass passed, $fail failed"
[ "$fail" = 0 ]
