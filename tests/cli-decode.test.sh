#!/usr/bin/env bash
# ior decode: text and JSON of shipped references, escaping of hostile wire
# text, streams of references, and one clear line for every bad input.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# --- text output of a module reference: every profile kind, in wire order
out=$("$IOR" decode "$ex/module-echo.ior") || bad "module-echo: exit $?"
has "$out" 'type_id: "IDL:Echo:1.0"' text
has "$out" 'profile 0: tag 0 TAG_INTERNET_IOP' text
has "$out" '  address: orb.example:2809' text
has "$out" '  component 0: tag 20 TAG_SSL_SEC_TRANS' text
has "$out" 'profile 1: tag 1263294464 IOP_TAG_GENERIC_IOP' text
has "$out" 'profile 3: tag 3135221450 IOP_TAG_BRENK_SPECIFIC' text
has "$out" 'profile 4: tag 1 TAG_MULTIPLE_COMPONENTS' text
order=$(grep -o '^profile [0-9]*: tag [0-9]*' <<<"$out" | tr '\n' ' ')
[ "$order" = "profile 0: tag 0 profile 1: tag 1263294464 profile 2: tag 1263294464 profile 3: tag 3135221450 profile 4: tag 1 " ] \
  && ok || bad "profile order: $order"

# --- by default what the octets say; --module, or -v, adds each profile's
# orb_reading: the description and the connection info from the records
# of the library's reader (ssl: no beside an SSL component). The JSON
# holds them either way.
grep -qE 'dump|connection|orb_reading|description' <<<"$out" && bad "the ORB's reading in the default view" || ok
mod=$("$IOR" decode --module "$ex/module-echo.ior")
has "$mod" "  component 0: tag 20 TAG_SSL_SEC_TRANS
    target_supports: 6
    target_requires: 6
    port: 2810
    hex: 010000000600000006000000fa0a
  orb_reading:
    description: P-IIOP orb.example:0xaf9 '6563686f'
    connection:
      giop_version: 1.2
      protocol: \"IPv4\"
      host: \"orb.example\"
      service: \"2809\"
      ssl: no
      from_octets:
        address_family: name
        ssl_component: yes
        ssl_port: 2810
profile 1:" --module
has "$mod" "  components: none
  orb_reading:
    description: P-GIOP IPv6:2811:orb.example
    connection:" --module
has "$mod" "profile 4: tag 1 TAG_MULTIPLE_COMPONENTS
  component 0:" --module
has "$mod" "      hex: 0100000001000105000000000901010000000000
  orb_reading:
    description: P-<None>" --module
[ "$(grep -c '^  orb_reading:$' <<<"$mod")" = 5 ] && ok || bad "an orb_reading for each of the five profiles"
[ "$("$IOR" decode -v "$ex/module-echo.ior" 2>/dev/null)" = "$mod" ] && ok || bad "-v shows the ORB's reading as --module does"
[ "$("$IOR" decode --json --module "$ex/module-echo.ior")" = "$("$IOR" decode --json "$ex/module-echo.ior")" ] && ok \
  || bad "--module changes the JSON"
has "$("$IOR" decode --json "$ex/module-echo.ior")" '"dump":"P-IIOP orb.example:0xaf9 '"'"'6563686f'"'"'","iiop_version"' json-dump
for other in --brief --rewrite; do
  "$IOR" decode --module $other "$ex/module-echo.ior" >"$tmp/out" 2>"$tmp/err"
  [ $? = 2 ] && [ ! -s "$tmp/out" ] && [ "$(cat "$tmp/err")" = "ior: --module and $other do not go together" ] && ok \
    || bad "--module $other: $(cat "$tmp/err")"
done

# --- components decoded from the octets as received (an omniORB reference)
out=$("$IOR" decode "$ex/omniorb-echo.ior" 2>"$tmp/err") || bad "omniorb-echo: exit $?"
has "$out" 'orb_type: 0x41545400' orb-type
has "$out" 'code_set: 0x00010001' code-sets
has "$out" 'name: ISO-8859-1' code-sets
has "$out" 'name: UTF-16' code-sets
# What this module drops of a reference (the conversion code sets) is a
# note only with --verbose; never a raw GLib message.
[ ! -s "$tmp/err" ] && ok || bad "notes without --verbose: $(cat "$tmp/err")"
# The library warns of conversion code sets once per process; with
# --verbose every reference that lists them gets its one note, at its path.
err=$("$IOR" decode -v "$ex/omniorb-echo.ior" "$ex/omniorb-echo-big-endian.ior" "$ex/module-echo.ior" 2>&1 >/dev/null)
grep -q 'WARNING\|\*\*' <<<"$err" && bad "raw GLib message: $err" || ok
[ "$(grep -c 'note: .*conversion code sets, which iop-profiles drops' <<<"$err")" -eq 2 ] && ok ||
  bad "one code sets note per reference that lists conversion code sets: $err"
has "$err" "ior: $ex/omniorb-echo-big-endian.ior:1: note: profiles[0].components[1].component_data.char.conversion_code_sets: conversion code sets" note-second
# --quiet: errors only.
err=$("$IOR" decode -q -v "$ex/omniorb-echo.ior" 2>&1 >/dev/null); [ $? = 2 ] && ok || bad "-q -v: not a usage error"
err=$("$IOR" decode -q "$ex/omniorb-echo.ior" "IOR:0" 2>&1 >/dev/null)
[ "$err" = "ior: IOR:0:1:5: error: odd number of hex digits (1)" ] && ok || bad "-q: $err"

# --- JSON: the published shape, one line per reference
json=$("$IOR" decode --json "$ex/omniorb-echo.ior" 2>/dev/null)
for key in '"type_id":"IDL:Echo:1.0"' '"byte_order":"little"' '"profiles":[{"tag":0,"tag_name":"TAG_INTERNET_IOP"' \
  '"iiop_version":"1.2"' '"host":"orb.example"' '"port":2809' '"object_key":{"hex":"6563686f","text":"echo"}' \
  '"components":[{"tag":0,"tag_name":"TAG_ORB_TYPE"' '"hex":"0100000000545441"'; do
  has "$json" "$key" json
done
# Versioned: the last member of each object.
[ "${json: -12}" = ',"schema":2}' ] && ok || bad "no schema 2 at the end: ${json: -40}"
if command -v jq >/dev/null; then
  [ "$(jq -r .type_id <<<"$json")" = "IDL:Echo:1.0" ] && ok || bad "jq -r .type_id"
  [ "$("$IOR" decode --json "$ex/hostile.ior" | jq -r .type_id)" = $'IDL:Evil:1.0\n\e[31mforged line' ] && ok \
    || bad "jq -r .type_id gives back the type id off the wire"
fi
two=$(cat "$ex/omniorb-echo.ior" "$ex/module-echo.ior" | "$IOR" decode --json 2>/dev/null | wc -l)
[ "$two" = 2 ] && ok || bad "JSON Lines: $two lines for two references"

# --- --brief: a line for the reference, one per profile; the full view unchanged
want='input: '"$ex"'/module-echo.ior:1
type_id: "IDL:Echo:1.0" (little-endian, 5 profiles)
  profile 0: IIOP 1.2 orb.example:2809 key "echo"; SSL port 2810 (requires Integrity, Confidentiality)
  profile 1: IOP_TAG_GENERIC_IOP 1.2 "IPv6" "orb.example" "2811"
  profile 2: IOP_TAG_GENERIC_IOP 1.2 "UNIX" "orb.example" "/run/orb.sock"
  profile 3: IOP_TAG_BRENK_SPECIFIC "/run/orb.sock" ip6_port 2811 key "echo"
  profile 4: TAG_MULTIPLE_COMPONENTS; key "echo"; char UTF-8, wchar UTF-16'
out=$("$IOR" decode --brief "$ex/module-echo.ior")
[ "$out" = "$want" ] && ok || bad "brief module-echo: $out"
# Several references: each its head line, no blank line between.
out=$("$IOR" decode --brief "$ex/omninames-unix.ior" "$ex/omniorb-echo-big-endian.ior" "IOR:00000000000000010000000000000000")
want='input: '"$ex"'/omninames-unix.ior:1
type_id: "IDL:omg.org/CosNaming/NamingContextExt:1.0" (little-endian, 1 profile)
  profile 0: IIOP 1.2 127.0.0.1:2899 key "NameService"; ORB omniORB; char ISO-8859-1, wchar UTF-16; TAG_OMNIORB_UNIX_TRANS "vm" "/tmp/on/sock"; persistent id 5740366b01004825
input: '"$ex"'/omniorb-echo-big-endian.ior:1
type_id: "IDL:Echo:1.0" (big-endian, 1 profile)
  profile 0: IIOP 1.2 orb.example:2809 key "echo"; ORB omniORB; char ISO-8859-1, wchar UTF-16
input: IOR:00000000000000010000...
type_id: "" (big-endian, nil reference)'
[ "$out" = "$want" ] && ok || bad "brief of three: $out"
# catior's first profile line says the same version, host, port and key.
if command -v catior >/dev/null; then
  for f in omniorb-echo omniorb-echo-big-endian omninames-unix; do
    c=$(catior "$(cat "$ex/$f.ior")" | sed -n 's/^1\. IIOP \([0-9.]*\) \([^ ]*\) \([0-9]*\) \("[^"]*"\)$/IIOP \1 \2:\3 key \4/p')
    has "$("$IOR" decode --brief "$ex/$f.ior")" "  profile 0: $c;" "brief against catior ($f)"
  done
fi
# The README shows the terse view as it is.
shown=$(sed -n '/^\$ ior decode --brief examples/,/^```/p' "$IOP_SOURCE_DIR/README.md" | sed '1d;$d')
[ -n "$shown" ] && [ "$shown" = "$(cd "$IOP_SOURCE_DIR" && "$IOR" decode --brief examples/omniorb-echo.ior examples/module-echo.ior)" ] \
  && ok || bad "README's --brief example: $shown"
for other in --json --rewrite; do
  "$IOR" decode --brief $other "$ex/omniorb-echo.ior" >"$tmp/out" 2>"$tmp/err"
  [ $? = 2 ] && [ ! -s "$tmp/out" ] && [ "$(cat "$tmp/err")" = "ior: --brief and $other do not go together" ] && ok \
    || bad "--brief $other: $(cat "$tmp/err")"
done

# --- hostile wire text is escaped: no control character reaches the output
out=$("$IOR" decode "$ex/hostile.ior")
has "$out" 'type_id: "IDL:Evil:1.0\n\x1b[31mforged line"' escape
has "$out" 'host: "h\u{202e}.example\r"' escape
has "$out" 'text: "k\xff\x1b]0;title\x07"' escape
LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' <<<"$out" && bad "a control character in the output" || ok
# Between quotes '"' and '\' are escaped; a key is octets, one by one, and
# never read as UTF-8 (cd a0 is a combining mark in UTF-8, c3 a9 an e
# acute).
quoted=$("$IOR" encode --type-id 'IDL:a"b\c:1.0' --key 6b22005c2ecda0c3a97e --server 'IPv4,h"\.example,2809')
out=$("$IOR" decode "$quoted")
has "$out" 'type_id: "IDL:a\"b\\c:1.0"' quote
has "$out" 'host: "h\"\\.example"' quote
has "$out" 'address: h"\\.example:2809' quote
has "$out" 'text: "k\"\x00\\.\xcd\xa0\xc3\xa9~"' key-octets
has "$("$IOR" decode --brief "$quoted")" 'IIOP 1.2 h"\\.example:2809 key "k\"\x00\\.\xcd\xa0\xc3\xa9~"' key-octets-brief
has "$("$IOR" explain "$quoted")" 'object key "k\"\x00\\.\xcd\xa0\xc3\xa9~"' key-octets-explain
has "$("$IOR" decode --json "$quoted")" '"type_id":"IDL:a\"b\\c:1.0"' quote-json
json=$("$IOR" decode --json "$ex/hostile.ior")
LC_ALL=C grep -q $'[\x01-\x1f\x7f]' <<<"$json" && bad "a control character in the JSON" || ok
iconv -f UTF-8 -t UTF-8 <<<"$json" >/dev/null && ok || bad "JSON is not UTF-8"

# --- IPv6 hosts in brackets; the nil reference; upper-case hex and blanks
has "$("$IOR" decode "$ex/omniorb-ipv6-binary-key.ior" 2>/dev/null)" 'address: [::1]:2809' ipv6
# A nil reference says so in every view. A type id whose first octet is a
# NUL makes one too (the readers take it for empty): its octets are shown.
out=$("$IOR" decode "IOR:00000000000000010000000000000000") || bad "nil: exit $?"
[ "$out" = $'type_id: ""\nbyte_order: big\nnil: a nil reference (an empty type id and no profiles)\nprofiles: none' ] && ok \
  || bad "nil reference: $out"
[ "$("$IOR" decode --brief "IOR:00000000000000010000000000000000")" = 'type_id: "" (big-endian, nil reference)' ] && ok \
  || bad "nil reference, --brief"
[ "$("$IOR" decode --json "IOR:00000000000000010000000000000000")" = '{"type_id":"","byte_order":"big","nil":true,"profiles":[],"schema":2}' ] \
  && ok || bad "nil reference, --json"
nul_id=IOR:01000000040000000061620000000000
[ "$("$IOR" decode "$nul_id")" = 'type_id: "\x00ab"
byte_order: little
nil: a nil reference (a type id whose first octet is a NUL, read as empty, and no profiles)
profiles: none' ] && ok || bad "a type id holding a NUL: $("$IOR" decode "$nul_id")"
[ "$("$IOR" decode --brief "$nul_id")" = 'type_id: "\x00ab" (little-endian, nil reference)' ] && ok || bad "NUL type id, --brief"
[ "$("$IOR" decode --json "$nul_id")" = '{"type_id":"\u0000ab","byte_order":"little","nil":true,"profiles":[],"schema":2}' ] \
  && ok || bad "NUL type id, --json: $("$IOR" decode --json "$nul_id")"
[ "$("$IOR" decode --json "$ex/omniorb-echo.ior" | grep -c '"nil"')" = 0 ] && ok || bad "nil on a reference that is not"
upper=$(tr a-f A-F <"$ex/omniorb-echo.ior" | sed 's/^IOR/ior/')
[ "$("$IOR" decode "  $upper  " 2>/dev/null)" = "$("$IOR" decode "$ex/omniorb-echo.ior" 2>/dev/null | sed 1d)" ] && ok || bad "case and blanks"

# --- files: comments, blank lines, line numbers; the other inputs still decoded
{ echo "# refs"; echo; cat "$ex/omniorb-echo.ior"; echo "IOR:0"; echo "   "; cat "$ex/module-echo.ior"; } >"$tmp/refs.txt"
out=$("$IOR" decode --json "$tmp/refs.txt" 2>"$tmp/err"); rc=$?
[ $rc = 1 ] && ok || bad "a bad line: exit $rc"
[ "$(grep -c '"type_id"' <<<"$out")" = 2 ] && ok || bad "the two good lines decoded: $out"
# The bad line has its record in the JSON, in its place.
[ "$(sed -n 2p <<<"$out")" = "{\"input\":\"$tmp/refs.txt:4:5\",\"error\":{\"path\":null,\"reason\":\"odd number of hex digits (1)\",\"octet\":null},\"schema\":2}" ] \
  && ok || bad "the error record: $out"
has "$(cat "$tmp/err")" "ior: $tmp/refs.txt:4:5: error: odd number of hex digits (1)" line-number

# --- which input and line each reference came from: named wherever there
# may be more than one (several inputs, a file, stdin), in text and JSON,
# and never cut short; a single literal reference is shown as it was.
valid=$(cat "$ex/omniorb-echo.ior")
long=$tmp/a-file-name-much-longer-than-twenty-characters.ior
printf '# two\n%s\n\n%s\n' "$valid" "$valid" >"$long"
lit=$(cat "$ex/module-echo.ior")
name_cases=(
  "file, text|$long||input: $long:2@input: $long:4"
  "file, json|$long|--json|{\"input\":\"$long:2\",@{\"input\":\"$long:4\","
  "stdin|-||input: stdin:2@input: stdin:4"
  "two literals|$lit $valid||input: ${lit:0:24}...@input: ${valid:0:24}..."
  "literal and file, json|$lit $long|--json|{\"input\":\"${lit:0:24}...\",@{\"input\":\"$long:4\","
)
for c in "${name_cases[@]}"; do
  IFS='|' read -r name inputs opt want <<<"$c"
  # shellcheck disable=SC2086
  out=$("$IOR" decode $opt $inputs <"$long" 2>/dev/null) || bad "$name: exit $?"
  IFS=@ read -ra wants <<<"$want"
  for w in "${wants[@]}"; do has "$out" "$w" "$name"; done
done
out=$("$IOR" decode "$lit")
[ "${out%%$'\n'*}" = 'type_id: "IDL:Echo:1.0"' ] && ok || bad "one literal: named: ${out%%$'\n'*}"
[ "$("$IOR" decode --json "$lit" | grep -c '"input"')" = 0 ] && ok || bad "one literal, json: named"

# --- bad input: one line on stderr, exit 1, quickly, nothing leaked
valid=$(cat "$ex/omniorb-echo.ior")
hexpart=${valid#IOR:}
printf 'IOR:' >"$tmp/huge"; head -c 6000000 /dev/zero | tr '\0' 'a' >>"$tmp/huge"; echo >>"$tmp/huge"
: >"$tmp/empty"
cases=(
  "empty argument||(empty argument):1:1: error: empty input"
  "no prefix|0100000000|0100000000:1:1: error: hex digits without \"IOR:\" in front"
  "no prefix in a file|@line:hello|:1:1: error: not a stringified reference (no \"IOR:\" or \"corbaloc:\" prefix)"
  "nothing after IOR:|IOR:|IOR::1:5: error: nothing behind \"IOR:\""
  "odd digits|IOR:010|IOR:010:1:7: error: odd number of hex digits (3)"
  "not hex|IOR:01g0|IOR:01g0:1:7: error: 'g' is not a hex digit"
  "control char|IOR:01$'\x01'0|:1:7: error: character 0x01 is not a hex digit"
  "truncated head|IOR:01000000|error: type_id.length: needs 4 octets, 0 left in the reference at octet 4"
  "truncated profile|${valid:0:120}|error: profiles[0].profile_data: length 88 reaches past the end of the reference (22 octets left) at octet 32"
  "length past the end|IOR:0100000064000000|error: type_id: length 100 reaches past the end of the reference (0 octets left) at octet 4"
  "length near 2^32|IOR:01000000fcffffff41|error: type_id: length 4294967292 reaches past the end of the reference (1 octets left) at octet 4"
  "type id without NUL|IOR:010000000400000041424344010000000100000000000000|error: type_id: the string does not end in NUL at octet 11"
  "IIOP 1.3|IOR:010000000100000000000000010000000000000008000000010103000000000000|unsupported IIOP version 1.3"
  "corbaloc bad port|corbaloc:iiop:h:70000/k|a port that is not a number"
  "corbaloc bad escape|corbaloc:iiop:h/a%4|'%' not followed by two hex digits"
  "unreadable file|$tmp|cannot read"
  "empty file|$tmp/empty|$tmp/empty:1:1: error: empty input"
  "several MB of hex|$tmp/huge|$tmp/huge:1:1048577: error: line longer than 1048576 characters"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name input want <<<"$c"
  [ "$name" = "control char" ] && input=$'IOR:01\x010'
  if [ "${input:0:6}" = "@line:" ]; then echo "${input#@line:}" >"$tmp/one"; input=$tmp/one; fi
  start=$(date +%s%N)
  timeout 10 "$IOR" decode "$input" >"$tmp/out" 2>"$tmp/err"; rc=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  lines=$(wc -l <"$tmp/err")
  if [ $rc = 1 ] && [ "$lines" = 1 ] && grep -qF -- "$want" "$tmp/err" && [ ! -s "$tmp/out" ]; then ok; else
    bad "$name: exit $rc, $lines lines: $(head -c 300 "$tmp/err")"; fi
  [ $ms -lt 2000 ] && ok || bad "$name: took ${ms} ms"
done

# Every cut of a valid reference fails cleanly with one position, or decodes.
for ((n = 8; n < ${#hexpart}; n += 6)); do
  "$IOR" decode "IOR:${hexpart:0:n}" >/dev/null 2>"$tmp/err"; rc=$?
  { [ $rc = 1 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q ': error: .* at octet [0-9]*$' "$tmp/err"; } && ok \
    || bad "cut at $n digits: exit $rc: $(cat "$tmp/err")"
done

# --- usage and help
"$IOR" decode --bogus >/dev/null 2>&1; [ $? = 2 ] && ok || bad "unknown option: not 2"
"$IOR" decode --json --rewrite "$ex/omniorb-echo.ior" >/dev/null 2>&1; [ $? = 2 ] && ok || bad "--json --rewrite: not 2"
for cmd in decode encode compare corbaloc; do
  h=$("$IOR" $cmd --help) && ok || bad "$cmd --help: exit $?"
  has "$h" "Examples:" "$cmd --help"
done
has "$("$IOR" --help)" "decode" "ior --help"
[ "$("$IOR" --version)" = "ior $(sed -n 's/^project(iop-profiles VERSION \([0-9.]*\).*/\1/p' "$IOP_SOURCE_DIR/CMakeLists.txt")" ] \
  && ok || bad "--version: $("$IOR" --version)"

echo "cli-decode: $pass passed, $fail failed"
[ $fail = 0 ]
