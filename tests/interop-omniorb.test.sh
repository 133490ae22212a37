#!/usr/bin/env bash
# Interoperability with independent ORBs: references omniORB's genior makes
# decode to what omniORB's catior reports; references ior encode makes are
# read the same by catior and by Combat's iordump; both byte orders of one
# reference decode to the same facts.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
for tool in genior catior iordump; do
  command -v $tool >/dev/null || { echo "interop-omniorb: $tool missing (scripts/setup installs it)"; exit 1; }
done
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# Facts of the first IIOP profile as "version host port keyhex", from each tool.
ior_facts() {
  "$IOR" decode --json "$1" 2>/dev/null | sed 's/{"tag":/\n&/g' |
    sed -n 's/.*"tag":0,"tag_name":"TAG_INTERNET_IOP",[^{]*"iiop_version":"\([0-9.]*\)","host":"\([^"]*\)","port":\([0-9]*\),[^{]*"object_key":{"hex":"\([0-9a-f]*\)".*/\1 \2 \3 \4/p' | head -1
}
catior_facts() { # "1. IIOP 1.2 host 2809 0x616263  (3 bytes)"; an empty key shows as no hex
  catior -x "$1" 2>/dev/null | sed -n 's/^1\. IIOP \([0-9.]*\) \([^ ]*\) \([0-9]*\) *\(0x\)\{0,1\}\([0-9a-f]*\).*/\1 \2 \3 \5/p'
}
iordump_facts() {
  # iordump writes the key lines to standard error, unterminated.
  local out; out=$(iordump "$1" 2>&1)
  local v a k
  v=$(sed -n 's/^ *Version: *//p' <<<"$out" | head -1)
  a=$(sed -n 's/^ *Address: *//p' <<<"$out" | head -1)
  k=$(grep -oE 'Key:  ([0-9a-f]{2} )*' <<<"$out" | head -1 | sed 's/Key://' | tr -d ' ')
  echo "$v ${a%:*} ${a##*:} $k"
}
type_of() { "$IOR" decode --json "$1" 2>/dev/null | sed -n 's/^{"type_id":"\([^"]*\)".*/\1/p'; }

# --- genior's references, as catior reads them. genior always writes IIOP 1.2.
rows=(
  "IDL:Echo:1.0|orb.example|2809|-|echo"
  "IDL:omg.org/CosNaming/NamingContextExt:1.0|127.0.0.1|1|-|NameService"
  "IDL:A:1.0|::1|65535|-x|0x00ff1000"
  "IDL:A/B/C:1.2|fe80::1|4242|-x|0xdeadbeefcafe"
  "IDL:Empty:1.0|h|2809|-|"
  "RMI:x.Y:0000000000000000|a-very-long-host-name.subdomain.example.org|30000|-|a/b/c key"
)
for row in "${rows[@]}"; do
  IFS='|' read -r type host port flag key <<<"$row"
  args=(); [ "$flag" = -x ] && args=(-x)
  ref=$(genior "${args[@]}" "$type" "$host" "$port" "$key" 2>/dev/null | grep -o 'IOR:[0-9a-fA-F]*')
  [ -n "$ref" ] || { bad "genior $row made nothing"; continue; }
  mine=$(ior_facts "$ref") theirs=$(catior_facts "$ref")
  [ -n "$mine" ] && [ "$mine" = "$theirs" ] && ok || bad "genior $row: ior '$mine', catior '$theirs'"
  [ "$(type_of "$ref")" = "$type" ] && ok || bad "genior $row: type id $(type_of "$ref")"
done

# --- ior encode's references, as catior and iordump read them
erows=(
  "1.2|IDL:Echo:1.0|orb.example|2809|--key-text|echo"
  "1.1|IDL:A:1.0|10.0.0.1|1|--key|00ff10"
  "1.2|IDL:A:1.0|::1|65535|--key|"
  "1.0|IDL:Old:1.0|h.example|2809|--key-text|old"
)
for row in "${erows[@]}"; do
  IFS='|' read -r giop type host port keyflag key <<<"$row"
  ref=$("$IOR" encode --giop "$giop" --type-id "$type" "$keyflag" "$key" --server "IPv4,$host,$port")
  mine=$(ior_facts "$ref")
  theirs=$(catior_facts "$ref")
  [ -n "$mine" ] && [ "$mine" = "$theirs" ] && ok || bad "encode $row: ior '$mine', catior '$theirs'"
  theirs=$(iordump_facts "$ref")
  [ -n "$mine" ] && [ "$mine" = "$theirs" ] && ok || bad "encode $row: ior '$mine', iordump '$theirs'"
  [ "$("$IOR" decode --rewrite "$ref")" = "$ref" ] && ok || bad "encode $row: does not round-trip"
done

# --- references made from corbaloc: URLs (IIOP 1.0 unless the URL names a
# version), as catior reads them
for url in corbaloc:iiop:orb.example.com:2809/NameService corbaloc::h.example/a%00b corbaloc::h:1,:k.example:2/x \
  corbaloc:iiop:1.1@h.example:7/k; do
  ref=$("$IOR" decode --rewrite "$url")
  mine=$(ior_facts "$ref") theirs=$(catior_facts "$ref")
  [ -n "$mine" ] && [ "$mine" = "$theirs" ] && ok || bad "$url: ior '$mine', catior '$theirs'"
done

# --- an SSL-only server's IIOP 1.0 profile carries its SSL component behind
# the key, which omniORB refuses, as encode's note says
ref=$("$IOR" encode --server IPv4,h.example,2810,ssl 2>/dev/null)
catior "$ref" >/dev/null 2>&1 && bad "catior reads the SSL-only reference" || ok

# --- one reference in both byte orders: the same facts, every field
le=$("$IOR" decode --json "$ex/omniorb-echo.ior" 2>/dev/null | sed 's/"input":"[^"]*"//; s/"byte_order":"[a-z]*"//; s/"hex":"[0-9a-f]*"//g')
be=$("$IOR" decode --json "$ex/omniorb-echo-big-endian.ior" 2>/dev/null | sed 's/"input":"[^"]*"//; s/"byte_order":"[a-z]*"//; s/"hex":"[0-9a-f]*"//g')
[ -n "$le" ] && [ "$le" = "$be" ] && ok || bad "byte orders differ: $le / $be"
grep -q '"byte_order":"big"' <<<"$("$IOR" decode --json "$ex/omniorb-echo-big-endian.ior" 2>/dev/null)" && ok || bad "big"
[ "$(catior_facts "$(cat "$ex/omniorb-echo-big-endian.ior")")" = "$(ior_facts "$ex/omniorb-echo-big-endian.ior")" ] && ok \
  || bad "big-endian: catior disagrees"

# --- the shipped Combat reference: two IIOP profiles, as iordump reads them
mine=$(ior_facts "$ex/combat-two-addresses.ior")
[ "$mine" = "$(iordump_facts "$(cat "$ex/combat-two-addresses.ior")")" ] && ok || bad "combat: $mine"

# --- TAG_POLICIES as omniORB's ZIOP library writes it: each policy type by
# the name catior gives it, the compressors with their levels, as catior
# reads them (catior names a compressor without the COMPRESSORID_ prefix).
if [ -n "${OMNIORB_ZIOP:-}" ]; then
  for compressors in "4:6 1:9" "2:0" "77:3" ""; do
    # omniORB's ZIOP library never frees the reference it copies the
    # policies into: a leak of the peer's, which a sanitizer build would
    # otherwise take for a failure of the helper.
    # shellcheck disable=SC2086
    ref=$(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$OMNIORB_ZIOP" $compressors)
    view=$("$IOR" decode "$ref") listed=$(catior "$ref" 2>&1)
    mine=$(sed -n 's/^ *policy_type: [0-9]* (\(.*\))$/\1/p' <<<"$view" | tr '\n' ' ')
    theirs=$(sed -n 's/.*ZIOP::\([A-Z_]*\):.*/\1/p' <<<"$listed" | tr '\n' ' ')
    [ "$mine" = "COMPRESSION_ENABLING_POLICY_ID COMPRESSOR_ID_LEVEL_LIST_POLICY_ID " ] && [ "$mine" = "$theirs" ] && ok \
      || bad "ZIOP $compressors: policy types: ior '$mine', catior '$theirs'"
    grep -q '^ *compression_enabled: yes$' <<<"$view" && ok || bad "ZIOP $compressors: compression not enabled: $view"
    mine=$(sed -n 's/^ *compressor_id: [0-9]* (\(COMPRESSORID_\)\{0,1\}\(.*\))$/\2/p; s/^ *compression_level: //p' \
      <<<"$view" | paste -d' ' - - | tr '\n' ',')
    theirs=$(sed -n 's/^ *compressor \([^,]*\), level \([0-9]*\)$/\1 \2/p' <<<"$listed" | tr '\n' ',')
    ids=$(sed -n 's/^ *compressor_id: \([0-9]*\) .*/\1/p; s/^ *compression_level: //p' <<<"$view" | paste -d: - - |
      tr '\n' ' ')
    [ "$mine" = "$theirs" ] && [ "$ids" = "${compressors:+$compressors }" ] && ok \
      || bad "ZIOP $compressors: compressors: ior '$mine' ($ids), catior '$theirs'"
  done
fi

echo "interop-omniorb: $pass passed, $fail failed"
[ $fail = 0 ]
