#!/usr/bin/env bash
# corbaloc: URLs, the standard's examples: each address becomes one IIOP
# profile with the version, host, port and key the standard names; malformed
# URLs get one error line. Combat, an independent ORB, reads the same URLs
# into the same profiles where it follows the standard.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# Every IIOP profile as "version host port", then the key in hex.
profiles() {
  "$IOR" decode --json "$1" 2>/dev/null | sed 's/{"tag":/\n&/g' |
    sed -n 's/^{"tag":0,"tag_name":"TAG_INTERNET_IOP",[^{]*"iiop_version":"\([0-9.]*\)","host":"\([^"]*\)","port":\([0-9]*\),[^{]*"object_key":{"hex":"\([0-9a-f]*\)".*/\1 \2 \3 \4/p' |
    tr '\n' ';'
}

rows=(
  "one address, defaults|corbaloc::555xyz.com/Prod/TradingService|1.0 555xyz.com 2809 50726f642f54726164696e6753657276696365;"
  "version|corbaloc:iiop:1.1@555xyz.com/Prod/TradingService|1.1 555xyz.com 2809 50726f642f54726164696e6753657276696365;"
  "several addresses|corbaloc::555xyz.com,:556xyz.com:80/Dev/NameService|1.0 555xyz.com 2809 4465762f4e616d6553657276696365;1.0 556xyz.com 80 4465762f4e616d6553657276696365;"
  "mixed versions|corbaloc:iiop:1.2@a.example:1,iiop:b.example,:1.1@c.example:3/k|1.2 a.example 1 6b;1.0 b.example 2809 6b;1.1 c.example 3 6b;"
  "IPv6|corbaloc:iiop:1.2@[::1]:2810/k|1.2 ::1 2810 6b;"
  "IPv6 default port|corbaloc::[fe80::1:2]/k|1.0 fe80::1:2 2809 6b;"
  "escapes|corbaloc::h/a%20b%00%ff%2F|1.0 h 2809 61206200ff2f;"
  "no key|corbaloc:iiop:1.2@h:2809|1.2 h 2809 ;"
  "empty key|corbaloc:iiop:h/|1.0 h 2809 ;"
  "upper-case scheme|CORBALOC:IIOP:h:7/k|1.0 h 7 6b;"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name url want <<<"$row"
  got=$(profiles "$url")
  [ "$got" = "$want" ] && ok || bad "$name: $url: got '$got', want '$want'"
done

errors=(
  "bad port|corbaloc::h:65536/k|a port that is not a number from 0 to 65535"
  "port not a number|corbaloc::h:80x/k|a port that is not a number"
  "empty port|corbaloc::h:/k|an empty port"
  "bad escape|corbaloc::h/%g0|'%' not followed by two hex digits"
  "cut escape|corbaloc::h/ab%|'%' not followed by two hex digits"
  "version 1.3|corbaloc:iiop:1.3@h/k|unsupported IIOP version"
  "version 2.0|corbaloc:iiop:2.0@h/k|unsupported IIOP version"
  "malformed version|corbaloc:iiop:1@h/k|malformed version"
  "rir|corbaloc:rir:/NameService|unsupported protocol \"rir:\""
  "empty host|corbaloc::/k|an empty host"
  "unclosed IPv6|corbaloc::[::1/k|without its closing ']'"
  "no protocol|corbaloc:h/k|an address without a protocol"
)
for row in "${errors[@]}"; do
  IFS='|' read -r name url want <<<"$row"
  "$IOR" decode "$url" >"$tmp/out" 2>"$tmp/err"; rc=$?
  if [ $rc = 1 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -qF -- "$want" "$tmp/err" && [ ! -s "$tmp/out" ]; then ok; else
    bad "$name: $url: exit $rc: $(cat "$tmp/err")"; fi
done

# ior corbaloc gives back a URL that names the same profiles.
for row in "${rows[@]}"; do
  IFS='|' read -r name url want <<<"$row"
  back=$("$IOR" corbaloc "$url") || { bad "corbaloc of $name"; continue; }
  [ "$(profiles "$back")" = "$want" ] && ok || bad "$name: back as $back"
done

# Combat reads URLs with explicit ports and plain keys into the same
# profiles (its default port and its %xx reading differ: see the README).
if command -v tclsh >/dev/null && echo 'package require combat' | tclsh >/dev/null 2>&1; then
  for url in 'corbaloc:iiop:1.2@a.example:1,iiop:1.1@b.example:2/Key' 'corbaloc::1.2@h.example:2809/Prod/TradingService'; do
    ref=$(printf 'package require combat\nputs [corba::object_to_string [corba::string_to_object {%s}]]\n' "$url" | tclsh)
    [ -n "$ref" ] && [ "$(profiles "$ref")" = "$(profiles "$url")" ] && ok || bad "Combat reads $url otherwise: $(profiles "$ref")"
  done
else
  bad "Combat (tcl-combat) is missing: scripts/setup installs it"
fi

echo "interop-corbaloc: $pass passed, $fail failed"
[ $fail = 0 ]
