#!/usr/bin/env bash
# ior check: findings of the shipped examples, exit status by grade and
# --strict, the JSON form, and usage.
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
has "$out" 'warning: profiles[0].components[0].component_data: SSL component in this module'"'"'s own 14-octet layout' ssl
has "$out" '(ior encode --ssl-layout standard writes that one)' ssl-advice
# A reference made from a corbaloc: URL has no type id: a note, so --strict passes.
out=$("$IOR" check --strict "$ex/combat-two-addresses.ior" 2>/dev/null)
[ $? = 0 ] && ok || bad "empty type id fails --strict: $out"
has "$out" 'combat-two-addresses.ior:1: note: type_id: the type id is empty' empty-type-id
# A host with a carriage return or a bidirectional override is an error at its path.
out=$("$IOR" check "$ex/hostile.ior" 2>/dev/null)
[ $? = 1 ] && ok || bad "hostile host: not exit 1"
has "$out" 'hostile.ior:1: error: profiles[0].host: host "h\u{202e}.example\r" holds control or format characters' hostile-host
# A clean reference: no finding, exit 0 even with --strict.
out=$("$IOR" check --strict "$ex/omniorb-echo.ior" 2>&1)
[ $? = 0 ] && ok || bad "omniorb-echo --strict: $out"
grep -q 'warning\|error' <<<"$(grep -v '^ior: 1 reference' <<<"$out")" && bad "omniorb-echo findings: $out" || ok
# Several inputs; a malformed one is an error, exit 1, the others still checked.
out=$("$IOR" check "$ex/omniorb-echo.ior" IOR:0100000064000000 "$ex/omniorb-ipv6-binary-key.ior" 2>/dev/null)
[ $? = 1 ] && ok || bad "malformed: not exit 1"
has "$out" 'error: type_id: length 100 reaches past the end of the reference (0 octets left) at octet 4' malformed
has "$out" 'omniorb-ipv6-binary-key.ior:1: warning' "later inputs"
# JSON: one object per finding.
json=$("$IOR" check --json "$ex/omniorb-ipv6-binary-key.ior" 2>/dev/null)
has "$json" '"grade":"warning","path":"profiles[0].host"' json
python3 -c 'import json,sys; [json.loads(l) for l in sys.stdin]' <<<"$json" && ok || bad "not JSON Lines: $json"
"$IOR" check --bogus >/dev/null 2>&1
[ $? = 2 ] && ok || bad "unknown option: not exit 2"

echo "cli-check: $pass passed, $fail failed"
[ "$fail" = 0 ]
