#!/usr/bin/env bash
# ior encode, compare and corbaloc: references the module builds read back
# to the same octets; comparison follows the ORB's matching; corbaloc both ways.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
status() { "$@" >"$tmp/out" 2>"$tmp/err"; echo $?; }

# --- encode: the writer's octets come back unchanged through the reader
for giop in 1.0 1.1 1.2; do
  for servers in "IPv4,h.example,2809" "IPv4,h.example,2809 IPv4,h.example,2810,ssl" \
    "IPv6,h.example,2811 UNIX,h.example,/run/o.sock" "IPv4,h,1 IPv4,h,2,ssl IPv6,h,3 IPv6,h,4,ssl UNIX,h,/s"; do
    args=(); for s in $servers; do args+=(--server "$s"); done
    ref=$("$IOR" encode --giop $giop --type-id IDL:T:1.0 --key 00ff10 "${args[@]}") || { bad "encode $giop $servers"; continue; }
    back=$("$IOR" decode --rewrite "$ref")
    [ "$back" = "$ref" ] && ok || bad "round trip $giop $servers"
  done
done
# References other ORBs refuse or cannot use are written all the same, with
# a note each; the others without a word.
refused="the SSL component behind the profile's key, which omniORB refuses (MARSHAL_InvalidIOR) and readers that end a 1.0 profile at its key skip; "
notes=(
  "1.2|IPv4,h,2810,ssl|ior: note: an IPv4 server with SSL only gives IIOP 1.0 with port 0 and ${refused}an IPv4 server without SSL beside it (--server IPv4,HOST,PORT) avoids it"
  "1.0|IPv4,h,2809 IPv4,h,2810,ssl|ior: note: --giop 1.0 puts ${refused}--giop 1.1 or 1.2 avoids it"
  "1.2|IPv6,h,2811 UNIX,h,/s|ior: note: no IIOP profile: servers other than IPv4 go in iop-profiles' own profiles, which other ORBs pass over (catior shows unrecognised tags), so they find no address; an IPv4 server (--server IPv4,HOST,PORT) gives them one"
  "1.0|IPv4,h,2809|"
  "1.1|IPv4,h,2809 IPv4,h,2810,ssl IPv6,h,2811|"
)
for row in "${notes[@]}"; do
  IFS='|' read -r giop servers want <<<"$row"
  args=(); for s in $servers; do args+=(--server "$s"); done
  rc=$(status "$IOR" encode --giop "$giop" "${args[@]}")
  [ "$rc" = 0 ] && grep -q '^IOR:' "$tmp/out" && [ "$(cat "$tmp/err")" = "$want" ] && ok \
    || bad "encode --giop $giop $servers: exit $rc: $(cat "$tmp/err")"
done
# decode --rewrite: the writer writes its own code sets, and says what that
# changes of the ones received (one the registry does not name by its id,
# eight hex digits); a reference that keeps them gets no note.
own=$("$IOR" encode --key-text k --server IPv4,h,1)
cs="written back with iop-profiles' own code sets:"
rewrites=(
  "$ex/omniorb-echo.ior|ior: $ex/omniorb-echo.ior:1: note: profiles[0].components[1]: $cs char native ISO-8859-1 becomes UTF-8; conversion code sets dropped: char UTF-8; wchar UTF-16"
  "${own%0901010000000000}0001010000000000|ior: IOR:01000000010000000000...: note: profiles[1].components[1]: $cs wchar native UCS-2 level 1 becomes UTF-16"
  "${own%0901010000000000}cdab000000000000|ior: IOR:01000000010000000000...: note: profiles[1].components[1]: $cs wchar native 0x0000abcd becomes UTF-16"
  "$own|"
)
for row in "${rewrites[@]}"; do
  IFS='|' read -r ref want <<<"$row"
  rc=$(status "$IOR" decode --rewrite "$ref")
  [ "$rc" = 0 ] && [ "$(cat "$tmp/err")" = "$want" ] && ok || bad "decode --rewrite ${ref:0:40}: exit $rc: $(cat "$tmp/err")"
done
# --ssl-layout: the standard 8-octet component, which check then accepts;
# the module's own layout stays the default.
for layout in standard module; do
  ref=$("$IOR" encode --ssl-layout $layout --key 00 --server IPv4,h,2809 --server IPv4,h,2810,ssl) || bad "--ssl-layout $layout"
  [ "$("$IOR" decode --rewrite "$ref")" = "$ref" ] && ok || bad "--ssl-layout $layout round trip"
  "$IOR" check "$ref" >"$tmp/out" 2>&1
  if [ $layout = standard ]; then
    grep -q 'component_data: .*14-octet' "$tmp/out" && bad "standard layout still warned" || ok
    "$IOR" explain "$ref" | grep -q 'encapsulation of 8 octets' && ok || bad "standard layout is 8 octets"
  else
    grep -q 'ior encode --ssl-layout standard' "$tmp/out" && ok || bad "the warning says how to avoid it"
  fi
done
[ "$(status "$IOR" encode --ssl-layout wide --server IPv4,h,1)" = 2 ] && grep -qF "ior: --ssl-layout: 'wide' is neither" "$tmp/err" \
  && ok || bad "--ssl-layout wide"
[ "$(status "$IOR" encode --key 0 --server IPv4,h,1)" = 2 ] && grep -q 'odd number' "$tmp/err" && ok || bad "odd --key"
[ "$(status "$IOR" encode --key 00 --key-text a --server IPv4,h,1)" = 2 ] && ok || bad "--key and --key-text"
[ "$(status "$IOR" encode --type-id X)" = 2 ] && grep -q 'at least one --server' "$tmp/err" && ok || bad "no --server"
[ "$(status "$IOR" encode --server IPv4,h,1 --server IPv4,h,2)" = 2 ] && grep -q 'second IPv4 server' "$tmp/err" && ok \
  || bad "the check of ior local"
[ "$(status "$IOR" encode --giop 1.3 --server IPv4,h,1)" = 2 ] && ok || bad "--giop 1.3"
text=$("$IOR" encode --key-text 'é/k' --server IPv4,h,1) && "$IOR" decode "$text" | grep -qF 'text: "\xc3\xa9/k"' && ok \
  || bad "--key-text in UTF-8"

# --- compare: 0 equal, 1 different, 2 trouble
a=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h,2809 --server IPv6,h,2811)
for ref in "$a" "$(cat "$ex/omniorb-echo.ior")" "$(cat "$ex/combat-two-addresses.ior")"; do
  [ "$(status "$IOR" compare "$ref" "$ref")" = 0 ] && grep -qx equal "$tmp/out" && ok || bad "self compare: $(cat "$tmp/out")"
  [ "$(status "$IOR" compare --strict "$ref" "$ref")" = 0 ] && ok || bad "self compare --strict"
done
# The two byte orders of one reference are the same reference.
[ "$(status "$IOR" compare --strict "$ex/omniorb-echo.ior" "$ex/omniorb-echo-big-endian.ior")" = 0 ] && ok \
  || bad "byte orders: $(cat "$tmp/out")"
cmp_case() { # name, want status, want text, A, B, [options]
  local name=$1 want=$2 text=$3; shift 3
  local rc; rc=$(status "$IOR" compare "$@")
  if [ "$rc" = "$want" ] && grep -qF -- "$text" "$tmp/out" "$tmp/err"; then ok; else
    bad "compare $name: exit $rc: $(cat "$tmp/out" "$tmp/err" | tail -3)"; fi
}
key2=$("$IOR" encode --type-id IDL:T:1.0 --key-text other --server IPv4,h,2809 --server IPv6,h,2811)
type2=$("$IOR" encode --type-id IDL:U:1.0 --key-text k --server IPv4,h,2809 --server IPv6,h,2811)
port2=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h,2810 --server IPv6,h,2811)
v11=$("$IOR" encode --giop 1.1 --type-id IDL:T:1.0 --key-text k --server IPv4,h,2809 --server IPv6,h,2811)
ssl=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h,2809 --server IPv4,h,2812,ssl --server IPv6,h,2811)
unix=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h,2809 --server UNIX,h,/s)
unix2=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h,2809 --server UNIX,h,/t)
host2=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h2.example,2809 --server IPv6,h,2811)
generic=$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv6,h,2811 --server UNIX,h,/s)
omni=$(cat "$ex/omniorb-echo.ior")
loc=$("$IOR" corbaloc "$omni")
# The last line names the first differing field path and its two values.
cmp_case key 1 'differ: profiles[0].object_key.text: "k" ≠ "other"' "$a" "$key2"
cmp_case type 1 'differ: type_id: "IDL:T:1.0" ≠ "IDL:U:1.0"' "$a" "$type2"
cmp_case port 1 "differ: profiles[0].port: 2809 ≠ 2810" "$a" "$port2"
cmp_case host 1 'differ: profiles[0].host: "h" ≠ "h2.example"' "$a" "$host2"
cmp_case service 1 'differ: profiles[1].service: "/s" ≠ "/t"' "$unix" "$unix2"
cmp_case tag 1 "differ: profiles[0]: tag 0 TAG_INTERNET_IOP ≠ tag 1263294464 IOP_TAG_GENERIC_IOP" "$a" "$generic"
cmp_case version 0 "equal" "$a" "$v11"
cmp_case version-strict 1 "differ: profiles[0].iiop_version: 1.2 ≠ 1.1" "$a" "$v11" --strict
cmp_case components 0 "equal" "$a" "$ssl"
cmp_case components-strict 1 "differ: profiles[0].components: none ≠ 1 component" "$a" "$ssl" --strict
cmp_case count 1 "differ: profiles: 4 profiles ≠ 2 profiles" "$a" "$("$IOR" encode --type-id IDL:T:1.0 --key-text k --server IPv4,h,2809)"
# A reference against its own corbaloc: URL, whose type id is empty.
cmp_case own-corbaloc 1 'differ: type_id: "IDL:Echo:1.0" ≠ ""' "$omni" "$loc"
cmp_case ignore-type-id 0 "type_id: not compared (--ignore-type-id)" "$omni" "$loc" --ignore-type-id
cmp_case ignore-type-id-strict 1 "differ: profiles[0].components: 2 components ≠ none" "$omni" "$loc" --ignore-type-id --strict
cmp_case ignore-type-id-key 1 'differ: profiles[0].object_key.text: "echo" ≠ "other"' "$omni" "${loc%/*}/other" --ignore-type-id
# Generic profiles whose SSL services differ. The module matches generic
# profiles only beside a multiple-components profile: a reference of generic
# profiles alone differs even from itself, and compare says why.
ssl2=$("$IOR" encode --key-text k --server IPv6,h,2811 --server IPv6,h,2812,ssl)
ssl3=$("$IOR" encode --key-text k --server IPv6,h,2811 --server IPv6,h,2813,ssl)
cmp_case generic-ssl 0 "equal" "$ssl2" "$ssl3"
cmp_case generic-ssl-strict 1 'differ: profiles[0].components[0].service: "2812" ≠ "2813"' "$ssl2" "$ssl3" --strict
gen_head=IOR:01000000010000000000000001000000
gen=00584c4b3d0000000101020005000000495076360000000002000000680000000500000032383131000000000100000000584c4b0d000000010000000500000032383132
gen2=$gen_head${gen}00 gen3=$gen_head${gen%32}3300
why="but iop-profiles matches generic profiles only when a reference has a multiple-components profile, and neither has one"
cmp_case generic-only-self 1 "differ: profile 0 (IOP_TAG_GENERIC_IOP): the same octets in both, $why" "$gen2" "$gen2"
cmp_case generic-only-ssl 1 "differ: profile 0 (IOP_TAG_GENERIC_IOP): every field agrees, $why" "$gen2" "$gen3"
cmp_case generic-only-ssl-strict 1 'differ: profiles[0].components[0].service: "2812" ≠ "2813"' "$gen2" "$gen3" --strict
cmp_case generic-only-host 1 'differ: profiles[0].host: "h" ≠ "x.example"' "$gen2" "$("$IOR" rewrite "$gen2" --host x.example)"
# -q: the exit status only; errors still on standard error.
for q in "0|$a|$a" "1|$a|$port2" "2|$a|IOR:0"; do
  IFS='|' read -r want x y <<<"$q"
  rc=$(status "$IOR" compare -q "$x" "$y")
  [ "$rc" = "$want" ] && [ ! -s "$tmp/out" ] && { [ "$want" = 2 ] || [ ! -s "$tmp/err" ]; } && ok \
    || bad "compare -q, want $want: exit $rc: $(cat "$tmp/out" "$tmp/err")"
done
grep -qF "odd number" "$tmp/err" && ok || bad "compare -q: the error of a bad input is still said"
cmp_case hashes 0 "hashes 0x" "$a" "$a"
cmp_case bad-input 2 "odd number" "$a" "IOR:0"
cmp_case one-arg 2 "two inputs" "$a"
printf '%s\n%s\n' "$a" "$a" >"$tmp/two"
cmp_case two-refs 2 "more than one reference" "$a" "$tmp/two"

# --- corbaloc: the URL of a reference, and back
url=$("$IOR" corbaloc "$ex/combat-two-addresses.ior")
[ "$url" = "corbaloc:iiop:1.2@orb.example:2809,iiop:1.1@orb2.example:2810/Echo" ] && ok || bad "corbaloc: $url"
url=$("$IOR" corbaloc "$ex/omniorb-ipv6-binary-key.ior" 2>/dev/null)
[ "$url" = "corbaloc:iiop:1.2@[::1]:2809/%00%FF%10" ] && ok || bad "corbaloc ipv6: $url"
json=$("$IOR" decode --json "$url")
grep -qF '"host":"::1","port":2809,"address":"[::1]:2809","object_key":{"hex":"00ff10"' <<<"$json" && ok || bad "URL read back: $json"
unix=$("$IOR" encode --server UNIX,h,/s)
[ "$(status "$IOR" corbaloc "$unix")" = 1 ] && grep -q 'no IIOP profile' "$tmp/err" && ok || bad "corbaloc of no IIOP"
# An SSL-only profile has port 0: no URL reaches it, so none is printed; one
# that another profile can stand for loses only that profile, with a note.
sslonly=$("$IOR" encode --giop 1.0 --key-text k --server IPv4,h.example,2809,ssl)
[ "$(status "$IOR" corbaloc "$sslonly")" = 1 ] && [ ! -s "$tmp/out" ] &&
  grep -q "profile 0 has port 0: its only address is the SSL component's port" "$tmp/err" && ok || bad "corbaloc of SSL only"
"$IOR" check "$sslonly" >"$tmp/out" 2>&1
grep -q 'warning: profiles\[0\].components: an IIOP 1.0 profile carries no components' "$tmp/out" && ok \
  || bad "check warns of 1.0 components"
"$IOR" decode "$sslonly" | grep -q 'component 0: tag 20 TAG_SSL_SEC_TRANS' && ok || bad "decode shows 1.0 components"
# Profiles of different keys (Combat writes such): one URL per key, in wire
# order, each with the addresses of its own key only.
keys=IOR:01000000010000000000000003000000
keys+=0000000028000000010101000e00000066697273742e6578616d706c6500dbb3070000006b65792d6f6e650000000000
keys+=000000002c000000010101000f0000007365636f6e642e6578616d706c650000dcb30000070000006b65792d74776f0000000000
keys+=0000000028000000010101000e00000074686972642e6578616d706c6500ddb3070000006b65792d6f6e650000000000
urls=$("$IOR" corbaloc "$keys" 2>"$tmp/err")
[ "$urls" = "corbaloc:iiop:1.1@first.example:46043,iiop:1.1@third.example:46045/key-one
corbaloc:iiop:1.1@second.example:46044/key-two" ] && ok || bad "corbaloc of two keys: $urls"
has "$(cat "$tmp/err")" "note: the IIOP profiles carry 2 different object keys: one URL for each, in wire order" "two keys"
# An SSL port cannot be written in the URL: a note says it is left out.
url=$("$IOR" corbaloc "$("$IOR" encode --key-text k --server IPv4,h,2809 --server IPv4,h,2810,ssl)" 2>"$tmp/err")
[ "$url" = "corbaloc:iiop:1.2@h:2809/k" ] && ok || bad "corbaloc with SSL: $url"
has "$(cat "$tmp/err")" "note: profile 0: its SSL port 2810 is left out of the URL, which an iiop: address cannot carry" "SSL"
# Three such profiles: one note, the others counted.
p0=000000002e00000001010200020000006800f90a010000006b00000001000000140000000e000000010000000600000006000000fa0a0000
"$IOR" corbaloc "IOR:01000000010000000000000003000000$p0$p0$p0" >/dev/null 2>"$tmp/err"
[ "$(cat "$tmp/err")" = "ior: IOR:01000000010000000000...: note: profile 0: its SSL port 2810 is left out of the URL, which an iiop: address cannot carry (the same for 2 more profiles)" ] \
  && ok || bad "three SSL profiles: $(cat "$tmp/err")"
# Every octet as a key survives the URL: escaped, and read back.
all=$(for i in $(seq 0 255); do printf %02x "$i"; done)
url=$("$IOR" corbaloc "$("$IOR" encode --key "$all" --server IPv4,h,2809)")
has "$url" "%25" "a key's % escaped"
[ "$("$IOR" decode --json "$url" | grep -o '"object_key":{"hex":"[0-9a-f]*"')" = "\"object_key\":{\"hex\":\"$all\"" ] && ok \
  || bad "every octet as a key: $url"
for key in 25 2532 252525 2f2f 23 3f 40 2c; do  # %, %2, %%%, //, #, ?, @, a comma
  url=$("$IOR" corbaloc "$("$IOR" encode --key "$key" --server IPv4,h,2809)")
  "$IOR" decode --json "$url" | grep -qF "\"object_key\":{\"hex\":\"$key\"" && ok || bad "key $key: $url"
done
# Several inputs, and standard input when none is named: one URL a line,
# in order; a reference without one is an error and the rest still print.
printf '%s\n%s\n' "$(cat "$ex/omniorb-echo.ior")" "$unix" >"$tmp/refs"
urls=$("$IOR" corbaloc "$ex/combat-two-addresses.ior" "$tmp/refs" 2>"$tmp/err"); rc=$?
[ $rc = 1 ] && [ "$urls" = "corbaloc:iiop:1.2@orb.example:2809,iiop:1.1@orb2.example:2810/Echo
corbaloc:iiop:1.2@orb.example:2809/echo" ] && grep -qF "$tmp/refs:2: error: no IIOP profile" "$tmp/err" && ok \
  || bad "corbaloc of several inputs: exit $rc: $urls $(cat "$tmp/err")"
urls=$("$IOR" corbaloc <"$ex/combat-two-addresses.ior") && [ "$urls" = "corbaloc:iiop:1.2@orb.example:2809,iiop:1.1@orb2.example:2810/Echo" ] \
  && ok || bad "corbaloc from stdin: $urls"

echo "cli-encode-compare: $pass passed, $fail failed"
[ $fail = 0 ]
