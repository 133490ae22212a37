#!/usr/bin/env bash
# A corbaloc: URL of several addresses names the same endpoints in omniORB's
# reading (one IIOP profile, the other addresses as alternate-address
# components) and in ours (one IIOP profile per address).
set -euo pipefail
: "${IOR:?}" "${OMNIORB_RESOLVE:?omniORB is not installed (scripts/setup)}"

urls=(
  "corbaloc:iiop:1.2@h1.example:2001,iiop:1.2@h2.example:2002/key"
  "corbaloc:iiop:h1.example:2001,iiop:h2.example:2002/key"
  "corbaloc:iiop:1.2@h1.example,iiop:1.2@h2.example:7,iiop:1.2@h3.example:8/a%2Fb"
  "corbaloc:iiop:1.2@[::1]:2809,iiop:1.2@10.0.0.1:2810/NameService"
)

# The sorted endpoints ("address:" lines) and keys a decode shows.
facts() { "$IOR" decode "$1" 2>/dev/null | sed -n 's/^ *\(address\|hex\): //p' | sort -u; }

pass=0 fail=0
for url in "${urls[@]}"; do
  ours=$(facts "$url")
  theirs=$(facts "$("$OMNIORB_RESOLVE" "$url")")
  # omniORB's alternate-address components show their octets as hex too:
  # compare the endpoints and the key only.
  ours=$(grep -v '^[0-9a-f]\{24,\}$' <<<"$ours" || true)
  theirs=$(grep -v '^[0-9a-f]\{24,\}$' <<<"$theirs" || true)
  if [ "$ours" = "$theirs" ]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    printf 'FAIL: %s\n  ours:   %s\n  omniORB: %s\n' "$url" "${ours//$'\n'/ }" "${theirs//$'\n'/ }"
  fi
done
echo "interop-corbaloc-addresses: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
