#!/usr/bin/env bash
# ior local: the profile list printed for a set of servers, and the one-line
# usage error (exit 2) for every server list the ORB could not hold.
set -euo pipefail

: "${IOR:?IOR must name the ior binary}"

passed=0
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $1"
  shift
  printf '  %s\n' "$@"
  failed=$((failed + 1))
}

# Printed lists. Row: name | arguments (split on blanks) | expected stdout,
# lines joined by \n.
ok_cases=(
  "no servers||profile TAG_MULTIPLE_COMPONENTS\n  component TAG_CODE_SETS"
  "one IPv4 server|--server=IPv4,host.example,2809|profile TAG_INTERNET_IOP iiop_version=1.2 host=host.example port=2809\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
  "IPv4 with SSL first, GIOP 1.1|--giop=1.1 --server=IPv4,a,8443,ssl --server=IPv4,b,8080|profile TAG_INTERNET_IOP iiop_version=1.1 host=a port=8080\n  component TAG_SSL_SEC_TRANS target_supports=6 target_requires=6 port=8443\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
  "SSL-only IPv4 is GIOP 1.0, port 0|--giop=1.1 --server=IPv4,h,8443,ssl|profile TAG_INTERNET_IOP iiop_version=1.0 host=h port=0\n  component TAG_SSL_SEC_TRANS target_supports=6 target_requires=6 port=8443\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
  "IPv6 then UNIX|--giop=1.0 --server=IPv6,h6,2809 --server=UNIX,hu,/run/orb.sock|profile IOP_TAG_GENERIC_IOP iiop_version=1.0 protocol=IPv6 host=h6 service=2809\nprofile IOP_TAG_GENERIC_IOP iiop_version=1.0 protocol=UNIX host=hu service=/run/orb.sock\nprofile IOP_TAG_BRENK_SPECIFIC socket_path=/run/orb.sock ip6_port=2809\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
  "SSL-only IPv6 has no service|--server=IPv6,h6,2810,ssl|profile IOP_TAG_GENERIC_IOP iiop_version=1.2 protocol=IPv6 host=h6 service=(none)\n  component TAG_GENERIC_SSL_SEC_TRANS service=2810\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
  "one other protocol, SSL and not|--server=SCTP,s1,7001,ssl --server=SCTP,s2,7000|profile IOP_TAG_GENERIC_IOP iiop_version=1.2 protocol=SCTP host=s1 service=7000\n  component TAG_GENERIC_SSL_SEC_TRANS service=7001\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
  "lower-case ipv4 is another protocol|--server=ipv4,h,1 --server=IPv4,h,2|profile IOP_TAG_GENERIC_IOP iiop_version=1.2 protocol=ipv4 host=h service=1\nprofile TAG_INTERNET_IOP iiop_version=1.2 host=h port=2\nprofile TAG_MULTIPLE_COMPONENTS\n  component TAG_COMPLETE_OBJECT_KEY\n  component TAG_CODE_SETS"
)

# Refused arguments. Row: name | arguments | text the error line must hold
# (the argument at fault).
usage_cases=(
  "server missing its service|--server=IPv4,h|IPv4,h"
  "server with only a protocol|--server=IPv4|IPv4"
  "server with an empty host|--server=IPv4,,2809|IPv4,,2809"
  "server with an empty service|--server=IPv4,h,|IPv4,h,"
  "server option other than ssl|--server=IPv4,h,2809,tls|tls"
  "server option in upper case|--server=IPv4,h,2809,SSL|SSL"
  "server with too many fields|--server=IPv4,h,2809,ssl,x|IPv4,h,2809,ssl,x"
  "giop version 2.0|--giop=2.0|2.0"
  "giop version without minor|--giop=1|--giop 1"
  "giop version empty|--giop=|--giop"
  "second IPv4 server without SSL|--server=IPv4,a,2809 --server=IPv4,b,2810|IPv4,b,2810"
  "second IPv4 without SSL after SSL|--server=IPv4,a,2809 --server=IPv4,a,2811,ssl --server=IPv4,c,2810|IPv4,c,2810"
  "second IPv6 server without SSL|--server=IPv6,a,2809 --server=IPv6,b,2810|IPv6,b,2810"
  "second UNIX server without SSL|--server=UNIX,h,/run/a --server=UNIX,h,/run/b|UNIX,h,/run/b"
  "second SCTP server without SSL|--server=SCTP,h,7000 --server=SCTP,h,7001,ssl --server=SCTP,h,7002|SCTP,h,7002"
  "unexpected argument|--server=IPv4,h,1 stray|stray"
  "IPv4 port 0|--server=IPv4,a,0 --server=IPv4,b,9|port '0' is not a number in 1..65535"
  "unknown option|--bogus|--bogus"
)

run() {
  set +e
  # shellcheck disable=SC2086  # the arguments are split on purpose
  "$IOR" local $1 >"$tmp/out" 2>"$tmp/all"
  status=$?
  # Notes (a protocol name that may be a typo) are checked on their own below.
  grep -v '^ior: note: ' "$tmp/all" >"$tmp/err"
  set -e
}

for row in "${ok_cases[@]}"; do
  IFS='|' read -r name args expected <<<"$row"
  run "$args"
  want=$(printf '%b' "$expected")
  got=$(cat "$tmp/out")
  if [[ $status -ne 0 ]]; then
    fail "$name" "exit status $status, expected 0" "stderr: $(cat "$tmp/err")"
  elif [[ "$got" != "$want" ]]; then
    fail "$name" "stdout differs:" "$(diff <(echo "$want") <(echo "$got") || true)"
  elif [[ -s "$tmp/err" ]]; then
    fail "$name" "unexpected stderr: $(cat "$tmp/err")"
  else
    passed=$((passed + 1))
  fi
done

for row in "${usage_cases[@]}"; do
  IFS='|' read -r name args needle <<<"$row"
  run "$args"
  err=$(cat "$tmp/err")
  lines=$(wc -l <"$tmp/err")
  if [[ $status -ne 2 ]]; then
    fail "$name" "exit status $status, expected 2" "stderr: $err"
  elif [[ $lines -ne 1 ]]; then
    fail "$name" "expected one line on stderr, got $lines:" "$err"
  elif [[ "$err" != "ior: "* ]]; then
    fail "$name" "error line does not start with 'ior: ': $err"
  elif [[ "$err" != *"$needle"* ]]; then
    fail "$name" "error line does not name '$needle': $err"
  elif [[ "$err" == *"assertion"* || "$err" == *"ERROR"* || "$err" == *"CRITICAL"* || "$err" == *"WARNING"* || "$err" == *"**"* ]]; then
    fail "$name" "a GLib message instead of a usage error: $err"
  elif [[ -s "$tmp/out" ]]; then
    fail "$name" "unexpected stdout: $(cat "$tmp/out")"
  else
    passed=$((passed + 1))
  fi
done

# --help describes the command's options and succeeds.
run "--help"
if [[ $status -eq 0 && $(cat "$tmp/out") == *"--server"* && $(cat "$tmp/out") == *"--giop"* ]]; then
  passed=$((passed + 1))
else
  fail "--help" "exit status $status" "stdout: $(cat "$tmp/out")"
fi

# --- ports as a user types them: 1..65535 in decimal digits, else usage (2)
for cmd in encode local; do
  for port in 99999 -1 abc 2809x 0 " 1" 65536; do
    err=$("$IOR" $cmd --server "IPv4,h,$port" 2>&1 >/dev/null) && status=0 || status=$?
    if [[ $status -eq 2 && "$err" == "ior: --server: port '$port' is not a number in 1..65535" ]]; then
      passed=$((passed + 1))
    else
      fail "$cmd port '$port'" "exit $status: $err"
    fi
  done
  # A protocol name that is not exactly IPv4, IPv6 or UNIX makes a generic
  # profile, named once in a note: ipv4 is almost always a typo. (encode
  # then notes that the reference has no IIOP profile.)
  err=$("$IOR" $cmd --server ipv4,h,2809 --server ipv4,h,2810,ssl 2>&1 >/dev/null) && status=0 || status=$?
  err=${err%%$'\n'*}
  if [[ $status -eq 0 && "$err" == "ior: note: --server: protocol 'ipv4' is none of IPv4, IPv6 and UNIX (the names are case-sensitive): it makes a generic profile" ]]; then
    passed=$((passed + 1))
  else
    fail "$cmd ipv4 note" "exit $status: $err"
  fi
done

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
