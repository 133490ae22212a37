#!/usr/bin/env bash
# ior check: findings of the shipped examples, exit status by grade and
# --strict, the JSON form, the tool's own references, a live omniNames on
# a UNIX socket, and usage.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

out=$("$IOR" check "$ex/omniorb-ipv6-binary-key.ior" 2>/dev/null)
[ $? = 0 ] && ok || bad "warnings without --strict: not exit 0"
has "$out" 'omniorb-ipv6-binary-key.ior:1: warning: profiles[0].host: host "::1" is a loopback address' loopback
"$IOR" check --strict "$ex/omniorb-ipv6-binary-key.ior" >/dev/null 2>&1
[ $? = 3 ] && ok || bad "--strict with a warning: not exit 3"
out=$("$IOR" check "$ex/module-echo.ior" 2>/dev/null)
has "$out" 'warning: profiles[0].components[0].component_data: SSL component in the 14-octet layout of iop-profiles' ssl
has "$out" '(ior encode --ssl-layout standard writes that one)' ssl-advice
# A reference made from a corbaloc: URL has no type id: a note, so --strict passes.
out=$("$IOR" check --strict "$ex/combat-two-addresses.ior" 2>/dev/null)
[ $? = 0 ] && ok || bad "empty type id fails --strict: $out"
has "$out" 'combat-two-addresses.ior:1: note: type_id: the type id is empty' empty-type-id
# A host with a carriage return or a bidirectional override is an error at its path.
out=$("$IOR" check "$ex/hostile.ior" 2>/dev/null)
[ $? = 1 ] && ok || bad "hostile host: not exit 1"
has "$out" 'hostile.ior:1: error: profiles[0].host: host "h\u{202e}.example\r" holds control or format characters' hostile-host
# A mistyped corbaloc: URL: an all-digit host is an address to resolvers.
out=$("$IOR" check corbaloc:iiop:127.0.0.1:1,:28091/NameService 2>/dev/null)
has "$out" 'warning: profiles[1].host: host "28091" is 0.0.109.187 to resolvers' legacy-host
# A clean reference: no finding, exit 0 even with --strict.
out=$("$IOR" check --strict "$ex/omniorb-echo.ior" 2>&1)
[ $? = 0 ] && ok || bad "omniorb-echo --strict: $out"
grep -q 'warning\|error' <<<"$(grep -v '^ior: 1 reference' <<<"$out")" && bad "omniorb-echo findings: $out" || ok
# Several inputs; a malformed one is an error, exit 1, the others still checked.
out=$("$IOR" check "$ex/omniorb-echo.ior" IOR:0100000064000000 "$ex/omniorb-ipv6-binary-key.ior" 2>/dev/null)
[ $? = 1 ] && ok || bad "malformed: not exit 1"
has "$out" 'error: type_id: length 100 reaches past the end of the reference (0 octets left) at octet 4' malformed
has "$out" 'omniorb-ipv6-binary-key.ior:1: warning' "later inputs"
# JSON: one object per reference, with its octets stringified, its findings
# and the schema last; a reference the readers reject has its error as its
# finding, and a line that is not a reference is an error record.
json=$("$IOR" check --json "$ex/omniorb-ipv6-binary-key.ior" "$ex/omniorb-echo.ior" IOR:zz IOR:0100000064000000 \
  2>/dev/null)
[ $? = 1 ] && ok || bad "check --json with a bad line: not exit 1"
has "$json" '"findings":[{"grade":"warning","path":"profiles[0].host"' json
python3 -c '
import json, sys
ex = sys.argv[1]
lines = [json.loads(l) for l in sys.stdin]
assert len(lines) == 4, lines
v6, echo, bad, malformed = lines
assert v6["reference"] == open(ex + "/omniorb-ipv6-binary-key.ior").read().strip(), v6["reference"]
assert [f["path"] for f in v6["findings"]] == ["profiles[0].host"], v6
assert echo["findings"] == [] and echo["reference"].startswith("IOR:01000000"), echo
assert bad["error"]["reason"].endswith("is not a hex digit") and "reference" not in bad, bad
assert malformed["reference"] == "IOR:0100000064000000", malformed
assert [(f["grade"], f["path"]) for f in malformed["findings"]] == [("error", "type_id")], malformed
assert all(list(o)[-1] == "schema" and o["schema"] == 2 for o in lines), lines
' "$ex" <<<"$json" && ok || bad "check --json: $json"
# What the tool writes checks as its input did: every example written back
# by the module's writer gives the findings the example gives,
for f in "$ex"/*.ior; do
  want=$("$IOR" check "$f" 2>/dev/null | sed 's/^[^ ]*: //')
  got=$("$IOR" decode --rewrite "$f" 2>/dev/null | "$IOR" check 2>/dev/null | sed 's/^[^ ]*: //')
  [ "$got" = "$want" ] && ok || bad "decode --rewrite of ${f##*/} checks otherwise: $got (the example: $want)"
  # Moved to another host, only what the example says of its hosts goes.
  [ "${f##*/}" = hostile.ior ] && continue
  want=$(grep -v ': host "' <<<"$want")
  got=$("$IOR" rewrite "$f" --host orb2.example 2>/dev/null | "$IOR" check 2>/dev/null | sed 's/^[^ ]*: //')
  [ "$got" = "$want" ] && ok || bad "rewrite of ${f##*/} checks otherwise: $got (the example: $want)"
done
# A textbook corbaloc: URL made a reference, and an IIOP 1.0 one encoded: clean.
out=$("$IOR" decode --rewrite corbaloc:iiop:orb.example.com:2809/NameService | "$IOR" check --strict 2>&1)
[ $? = 0 ] && ok || bad "check --strict of a corbaloc: URL written back: $out"
out=$("$IOR" encode --giop 1.0 --type-id IDL:Echo:1.0 --key-text echo --server IPv4,orb.example,2809 2>/dev/null |
      "$IOR" check --strict 2>&1)
[ $? = 0 ] && ok || bad "check --strict of an IIOP 1.0 reference encoded: $out"
# and what encode makes of servers in common use, moved by rewrite too, is clean.
for servers in "IPv4,orb.example,2809" "IPv4,orb.example,2809 IPv4,orb.example,2810,ssl" \
               "IPv4,192.0.2.1,2809 IPv6,2001:db8::1,2811 UNIX,orb.example,/run/orb.sock" "IPv6,orb.example,2809,ssl"; do
  args=()
  for s in $servers; do args+=(--server "$s"); done
  ref=$("$IOR" encode --type-id IDL:Echo:1.0 --key-text echo --ssl-layout standard "${args[@]}" 2>/dev/null)
  for written in "$ref" "$("$IOR" decode --rewrite "$ref")" "$("$IOR" rewrite "$ref" --host orb2.example --port 2900 2>/dev/null)"; do
    out=$("$IOR" check --strict "$written" 2>&1)
    [ $? = 0 ] && ok || bad "check --strict of what the tool wrote for $servers: $out"
  done
done
"$IOR" check --bogus >/dev/null 2>&1
[ $? = 2 ] && ok || bad "unknown option: not exit 2"

# --- a live omniNames listening on a UNIX socket alone: port 0, and the
# socket the only way in
. "$(dirname "$0")/support/loopback.sh"
if command -v omniNames >/dev/null; then
  mkdir "$tmp/names"
  omniNames -start "$(free_port)" -logdir "$tmp/names" -errlog "$tmp/names/err.log" \
    -ORBendPoint "giop:unix:$tmp/names/sock" >"$tmp/names/out.log" 2>&1 &
  pids+=($!)
  root=$(omninames_root "$tmp/names")
  if [ -n "$root" ]; then
    out=$("$IOR" check "$root" 2>/dev/null)
    has "$out" "warning: profiles[0].port: port 0: the only way in is the UNIX socket \"$tmp/names/sock\" of TAG_OMNIORB_UNIX_TRANS, which only omniORB clients on host" unix-only
  else
    bad "omniNames logged no root context: $(cat "$tmp/names/err.log" "$tmp/names/out.log")"
  fi
else
  bad "omniNames is not installed (omniorb-nameserver)"
fi

echo "cli-check: $pass passed, $fail failed"
[ "$fail" = 0 ]
