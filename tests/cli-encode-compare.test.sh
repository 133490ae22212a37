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
