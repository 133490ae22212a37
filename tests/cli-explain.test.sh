#!/usr/bin/env bash
# ior explain: the annotated dump of shipped examples, the table of damaged
# references with the field and offset the readers fail at, the error of a
# text that is not a reference, and decode's error naming the same place.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# --- every shipped example reads, item by item
for f in "$ex"/*.ior; do
  out=$("$IOR" explain "$f" 2>/dev/null)
  [ $? = 0 ] && ok || bad "$f: exit $?"
  has "$out" "byte_order  byte order:" "$f"
done
out=$("$IOR" explain "$ex/omniorb-echo-big-endian.ior" 2>/dev/null)
has "$out" "    32  00 00 00 58              profiles[0].profile_data.length  encapsulation of 88 octets" big-endian
has "$out" "    56  0a f9                      profiles[0].port  port 2809" big-endian
has "$out" "profiles[0].components[1].component_data.char.native_code_set  native code set 0x00010001 ISO-8859-1" code-sets
out=$("$IOR" explain "$ex/hostile.ior" 2>/dev/null)
has "$out" 'type_id  "IDL:Evil:1.0\n\x1b[31mforged line"' escaping
has "$out" 'profiles[0].host  "h\u{202e}.example\r"' escaping
out=$("$IOR" explain "$ex/combat-two-addresses.ior" 2>/dev/null)
has "$out" "profiles[0].host.length  padding" padding

# --- damaged references: NAME|INPUT|PATH AND REASON AT OCTET, one line the same in every command
valid=$(tr -d '\n' <"$ex/omniorb-echo.ior")
cases=(
  "truncated head|IOR:01000000|type_id.length: needs 4 octets, 0 left in the reference at octet 4"
  "type id past the end|IOR:0100000064000000|type_id: length 100 reaches past the end of the reference (0 octets left) at octet 4"
  "type id without NUL|IOR:010000000400000041424344010000000100000000000000|type_id: the string does not end in NUL at octet 11"
  "truncated profile|${valid:0:120}|profiles[0].profile_data: length 88 reaches past the end of the reference (22 octets left) at octet 32"
  "host length 2^32-1|IOR:01000000020000004100000001000000000000001000000001010200ffffffff0000000000000000|profiles[0].host: length 4294967295 reaches past the end of the encapsulation (8 octets left) at octet 28"
  "version 1.3|IOR:0100000002000000410000000100000000000000080000000101030000000000|profiles[0].iiop_version: unsupported IIOP version 1.3 (the readers take 1.0 to 1.2) at octet 25"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name input want <<<"$c"
  err=$("$IOR" explain "$input" 2>&1 >/dev/null)
  rc=$?
  [ $rc = 1 ] && ok || bad "$name: exit $rc"
  has "$err" "$want" "$name"
  has "$err" ": error: $want" "$name"
  # decode and check say the same, in the same words
  derr=$("$IOR" decode "$input" 2>&1 >/dev/null)
  [ "$derr" = "$err" ] && ok || bad "$name (decode): $derr"
  cerr=$("$IOR" check "$input" 2>/dev/null)
  [ "ior: $cerr" = "$err" ] && ok || bad "$name (check): $cerr"
done
# The items up to the failure are shown.
out=$("$IOR" explain "${valid:0:120}" 2>/dev/null)
has "$out" 'profiles[0].tag  profile tag 0 TAG_INTERNET_IOP' "items before the failure"

# --- a text error names the character position
err=$("$IOR" explain IOR:01zz 2>&1)
[ $? = 1 ] && ok || bad "bad hex: not exit 1"
has "$err" "ior: IOR:01zz:1:7: error: 'z' is not a hex digit" "bad hex"

echo "cli-explain: $pass passed, $fail failed"
[ "$fail" = 0 ]
