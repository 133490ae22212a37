#!/usr/bin/env bash
# ior rewrite: an omniORB reference with alternate addresses and SSL moved
# to a new host, as catior reads it; the notes of what a rewrite drops or
# relabels, on it and on a live omniNames of three endpoints; the same
# octets back for the same host and port; --dry-run's diff, and its size on
# a reference of many profiles; the usage errors.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
hasnt() { grep -qF -- "$2" <<<"$1" && bad "$3: '$2' in: $1" || ok; }

# omniORB's genior makes no alternate addresses, so the reference is
# assembled here, octet by octet, as omniORB lays such a reference out.
cat >"$tmp/make.py" <<'PY'
import struct, sys
# An omniORB-style reference, little-endian: IIOP 1.2 to orb.example:2809,
# key "echo", components TAG_ORB_TYPE (omniORB), TAG_CODE_SETS as omniORB
# writes them, two TAG_ALTERNATE_IIOP_ADDRESS (orb.example:2810,
# 192.0.2.9:2811) and TAG_SSL_SEC_TRANS in the standard 8-octet layout
# (port 2812).
def u32(v): return struct.pack("<I", v)
def u16(v): return struct.pack("<H", v)
class W:
    def __init__(s): s.b = bytearray([1])
    def al(s, n): s.b += b"\0" * (-len(s.b) % n); return s
    def ul(s, v): s.al(4); s.b += u32(v); return s
    def us(s, v): s.al(2); s.b += u16(v); return s
    def st(s, t): t = t.encode() + b"\0"; s.ul(len(t)); s.b += t; return s
    def seq(s, o): s.ul(len(o)); s.b += o; return s
def enc(f): w = W(); f(w); return bytes(w.b)
p = W(); p.b += b"\x01\x02"; p.st("orb.example").us(2809).seq(b"echo").ul(5)
p.ul(0).seq(enc(lambda w: w.ul(0x41545400)))
p.ul(1).seq(enc(lambda w: w.ul(0x00010001).ul(1).ul(0x05010001).ul(0x00010109).ul(1).ul(0x00010100)))
p.ul(3).seq(enc(lambda w: w.st("orb.example").us(2810)))
p.ul(3).seq(enc(lambda w: w.st("192.0.2.9").us(2811)))
p.ul(20).seq(enc(lambda w: w.us(6).us(6).us(2812)))
r = W(); r.st("IDL:Echo:1.0").ul(1).ul(0).seq(bytes(p.b))
# With a count N: N lighter profiles, each with one alternate and the SSL
# component, for the size test.
if len(sys.argv) > 1:
    n = int(sys.argv[1])
    p = W(); p.b += b"\x01\x02"; p.st("orb.example").us(2809).seq(b"echo").ul(2)
    p.ul(3).seq(enc(lambda w: w.st("orb.example").us(2810)))
    p.ul(20).seq(enc(lambda w: w.us(6).us(6).us(2812)))
    r = W(); r.st("IDL:Echo:1.0").ul(n)
    for i in range(n): r.ul(0).seq(bytes(p.b))
print("IOR:" + bytes(r.b).hex())
PY
ref=$(python3 "$tmp/make.py")

# --- every address changed, catior shows the new ones, the rest identical
before=$(catior -o "$ref" 2>&1)
has "$before" "TAG_ALTERNATE_IIOP_ADDRESS 192.0.2.9 2811" "assembled reference"
new=$("$IOR" rewrite "$ref" --host new.example --ssl-port 3001 2>/dev/null) || bad "rewrite: exit $?"
after=$(catior -o "$new" 2>&1)
has "$after" 'IIOP 1.2 new.example 2809 Unknown "echo"' catior
has "$after" "TAG_ALTERNATE_IIOP_ADDRESS new.example 2810" catior
has "$after" "TAG_ALTERNATE_IIOP_ADDRESS new.example 2811" catior
has "$after" "TAG_SSL_SEC_TRANS port = 3001 supports 6 requires 6" catior
hasnt "$after" "orb.example" catior
hasnt "$after" "192.0.2.9" catior
# Apart from the addresses, catior sees the same reference.
strip() { grep -v 'IIOP 1.2\|TAG_ALTERNATE\|TAG_SSL_SEC_TRANS' <<<"$1"; }
[ "$(strip "$before")" = "$(strip "$after")" ] && ok || bad "catior differs beyond the addresses"

# --port: the alternates would repeat the profile's address and are dropped,
# with a note that names them
new=$("$IOR" rewrite "$ref" --host 192.0.2.1 --port 4000 2>"$tmp/err")
[ "$(cat "$tmp/err")" = "ior: ${ref:0:24}...: note: profiles[0]: its alternate addresses orb.example:2810, 192.0.2.9:2811 would each repeat its new address 192.0.2.1:4000: dropped" ] \
  && ok || bad "the note of the alternates dropped: $(cat "$tmp/err")"
after=$(catior -o "$new" 2>&1)
has "$after" "IIOP 1.2 192.0.2.1 4000" port
hasnt "$after" "TAG_ALTERNATE_IIOP_ADDRESS" port
has "$after" "TAG_SSL_SEC_TRANS port = 2812" port

# --- omniNames listening on three tcp endpoints: its reference carries the
# other two as alternates, which --port makes repeat the profile's address
if command -v omniNames >/dev/null; then
  p1=$(free_port) p2=$(free_port) p3=$(free_port)
  mkdir "$tmp/names"
  omniNames -start "$p1" -logdir "$tmp/names" -errlog "$tmp/names/err.log" -ORBendPoint "giop:tcp:127.0.0.1:$p1" \
    -ORBendPoint "giop:tcp:127.0.0.1:$p2" -ORBendPoint "giop:tcp:127.0.0.1:$p3" >"$tmp/names/out.log" 2>&1 &
  pids+=($!)
  root=$(omninames_root "$tmp/names")
  if [ -n "$root" ]; then
    new=$("$IOR" rewrite "$root" --host 127.0.0.1 --port 2810 2>"$tmp/err")
    [ "$(cat "$tmp/err")" = "ior: ${root:0:24}...: note: profiles[0]: its alternate addresses 127.0.0.1:$p2, 127.0.0.1:$p3 would each repeat its new address 127.0.0.1:2810: dropped" ] \
      && ok || bad "omniNames' alternates dropped: $(cat "$tmp/err")"
    after=$(catior "$new" 2>&1)
    has "$after" "IIOP 1.2 127.0.0.1 2810" "omniNames rewritten"
    hasnt "$after" "TAG_ALTERNATE_IIOP_ADDRESS" "omniNames rewritten"
    # Written back by the module, its code sets are the module's: said.
    "$IOR" decode --rewrite "$root" >/dev/null 2>"$tmp/err"
    [ "$(cat "$tmp/err")" = "ior: ${root:0:24}...: note: profiles[0].components[1]: written back with iop-profiles' own code sets: char native ISO-8859-1 becomes UTF-8; conversion code sets dropped: char UTF-8; wchar UTF-16" ] \
      && ok || bad "omniNames' code sets: $(cat "$tmp/err")"
  else
    bad "omniNames logged no root context: $(cat "$tmp/names/err.log" "$tmp/names/out.log")"
  fi
else
  bad "omniNames is not installed (omniorb-nameserver)"
fi

# --- the module's reference with every profile kind, to an IPv4 address:
# its generic IPv6 profile becomes an IPv4 one, which names the new address
"$IOR" rewrite "$ex/module-echo.ior" --host 192.0.2.1 >"$tmp/out" 2>"$tmp/err" || bad "module-echo to IPv4: exit $?"
[ "$(cat "$tmp/err")" = "ior: $ex/module-echo.ior:1: note: profiles[1].protocol_name: \"IPv6\" becomes \"IPv4\", the family of the new host 192.0.2.1" ] \
  && ok || bad "module-echo to IPv4: $(cat "$tmp/err")"
has "$("$IOR" decode --brief "$tmp/out")" 'profile 1: IOP_TAG_GENERIC_IOP 1.2 "IPv4" "192.0.2.1" "2811"' "relabelled"
"$IOR" rewrite "$ex/module-echo.ior" --host orb2.example >/dev/null 2>"$tmp/err"
[ ! -s "$tmp/err" ] && ok || bad "a host name relabels nothing: $(cat "$tmp/err")"

# --- the same host and port give the same reference back
for f in omniorb-echo omniorb-echo-big-endian module-echo; do
  [ "$("$IOR" rewrite "$ex/$f.ior" --host orb.example --port 2809 2>/dev/null)" = "$(tr -d '\n' <"$ex/$f.ior")" ] \
    && ok || bad "$f: not the same octets"
done

# --- --dry-run: a diff of the decode view, nothing else changed
out=$("$IOR" rewrite "$ex/module-echo.ior" --host 192.0.2.1 --dry-run 2>&1) || bad "dry run: exit $?"
has "$out" '-   host: "orb.example"' dry-run
has "$out" '+   host: "192.0.2.1"' dry-run
hasnt "$out" 'IOR:' dry-run
grep -q '^[-+] .*hex: 6563686f' <<<"$out" && bad "dry run: the key changed" || ok

# --- --dry-run with --port: the alternates that go are removed lines, the
# SSL component behind them is renumbered and its fields stay as context
out=$("$IOR" rewrite "$ref" --host 192.0.2.1 --port 4000 --dry-run 2>/dev/null)
expected='-   component 2: tag 3 TAG_ALTERNATE_IIOP_ADDRESS
-     host: "orb.example"
-     port: 2810
-     address: orb.example:2810
-     hex: 010000000c0000006f72622e6578616d706c6500fa0a
-   component 3: tag 3 TAG_ALTERNATE_IIOP_ADDRESS
-     host: "192.0.2.9"
-     port: 2811
-     address: 192.0.2.9:2811
-     hex: 010000000a0000003139322e302e322e3900fb0a
-   component 4: tag 20 TAG_SSL_SEC_TRANS
+   component 2: tag 20 TAG_SSL_SEC_TRANS
      target_supports: Integrity, Confidentiality (6)
      target_requires: Integrity, Confidentiality (6)'
[ "$(tail -n 14 <<<"$out")" = "$expected" ] && ok || bad "dry run with --port: the components' diff is: $(tail -n 14 <<<"$out")"

# --- --dry-run of 3,000 profiles runs in memory in proportion to the
# reference: a line diff held a table of one decode's lines by the other's
# (9 GB here). The sanitizers reserve far more address space than any
# limit on it would allow, so there their own limit on resident memory
# holds instead.
python3 "$tmp/make.py" 3000 >"$tmp/many.ior"
if grep -qa __asan_init "$IOR"; then
  out=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:hard_rss_limit_mb=1024" timeout 300 \
        "$IOR" rewrite "$tmp/many.ior" --host 192.0.2.1 --port 4000 --dry-run 2>&1)
else
  out=$(ulimit -v 400000; timeout 120 "$IOR" rewrite "$tmp/many.ior" --host 192.0.2.1 --port 4000 --dry-run 2>&1)
fi
rc=$?
[ $rc = 0 ] && ok || bad "dry run of 3000 profiles: exit $rc: $(tail -n 3 <<<"$out")"
n=$(grep -c '^-   component 0: tag 3 TAG_ALTERNATE_IIOP_ADDRESS$' <<<"$out")
[ "$n" = 3000 ] && ok || bad "dry run of 3000 profiles: $n alternates shown as removed"
n=$(grep -c '^+   component 0: tag 20 TAG_SSL_SEC_TRANS$' <<<"$out")
[ "$n" = 3000 ] && ok || bad "dry run of 3000 profiles: $n SSL components renumbered"

# --- usage: exit 2
"$IOR" rewrite "$ex/omniorb-echo.ior" --host home_pc >/dev/null 2>"$tmp/err"; rc=$?
[ $rc = 2 ] && [ "$(cat "$tmp/err")" = "ior: 'home_pc' is not a host name, an IPv4 or an IPv6 address: character 5 ('_') is not allowed: a host name holds letters, digits, hyphens and dots only" ] \
  && ok || bad "--host home_pc: exit $rc: $(cat "$tmp/err")"
for args in "--host ''" "--host 'a b'" "--host h --port 0" "--host h --port 65536" "--host h --ssl-port x" "--port 1"; do
  eval "\"\$IOR\" rewrite \"\$ex/omniorb-echo.ior\" $args" >/dev/null 2>&1
  rc=$?
  [ $rc = 2 ] && ok || bad "rewrite $args: exit $rc, not 2"
done
"$IOR" rewrite IOR:0100 --host h >/dev/null 2>&1
[ $? = 1 ] && ok || bad "malformed input: not exit 1"

echo "cli-rewrite: $pass passed, $fail failed"
[ "$fail" = 0 ]
