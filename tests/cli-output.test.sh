#!/usr/bin/env bash
# Where the output goes. A write that fails (/dev/full: every write gets
# ENOSPC) is an error of every command: exit 1 and one message naming the
# output and the reason, whether the output is standard output or explain's
# -o file, and whether the command returns or GLib's --help exits by
# itself. An output that is one of the inputs is refused before anything
# is opened for writing (exit 2), and the input is left as it was.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"
echo_ior=$ex/omniorb-echo.ior
full="ior: standard output: error: cannot write: No space left on device"

# omniNames on loopback, for the two commands that need an object to answer.
ns=""
start_omninames && ns=corbaloc:iiop:1.2@127.0.0.1:$names_port/NameService \
  || bad "omniNames (omniorb-nameserver) is not installed or did not start"

# --- every command, writing to a full disk: each runs to its end or stops
# early, and says once why its output is lost.
full_cases=(
  "decode $echo_ior"
  "decode --json $echo_ior"
  "decode --brief $echo_ior"
  "decode --rewrite $echo_ior"
  "encode --server IPv4,orb.example,2809"
  "compare $echo_ior $echo_ior"
  "corbaloc $echo_ior"
  "local --server IPv4,orb.example,2809"
  "explain $echo_ior"
  "explain --html $echo_ior"
  "check $ex/omniorb-ipv6-binary-key.ior"
  "check --json $ex/omniorb-ipv6-binary-key.ior"
  "rewrite $echo_ior --host orb2.example"
  "rewrite $echo_ior --host orb2.example --dry-run"
  "scan $echo_ior"
  "--help"
  "--version"
  "help"
  "decode --help"
  "help check"
)
[ -n "$ns" ] && full_cases+=("ping $ns" "names $ns")
for c in "${full_cases[@]}"; do
  # shellcheck disable=SC2086
  timeout 20 "$IOR" $c >/dev/full 2>"$tmp/err"; rc=$?
  [ $rc = 1 ] && ok || bad "ior $c >/dev/full: exit $rc"
  [ "$(grep -c 'cannot write' "$tmp/err")" = 1 ] && has "$(cat "$tmp/err")" "$full" "ior $c >/dev/full" \
    || bad "ior $c >/dev/full: $(cat "$tmp/err")"
done
# The -o file is named, and so is the failure when the output is closed by
# the shell.
"$IOR" explain --html -o /dev/full "$echo_ior" 2>"$tmp/err"; rc=$?
[ $rc = 1 ] && [ "$(cat "$tmp/err")" = "ior: /dev/full: error: cannot write: No space left on device" ] && ok \
  || bad "explain -o /dev/full: exit $rc: $(cat "$tmp/err")"
"$IOR" decode "$echo_ior" >&- 2>"$tmp/err"; rc=$?
[ $rc = 1 ] && [ "$(cat "$tmp/err")" = "ior: standard output: error: cannot write: Bad file descriptor" ] && ok \
  || bad "decode >&-: exit $rc: $(cat "$tmp/err")"
# An input without end is not read on once its output is lost.
yes "$(cat "$echo_ior")" | timeout 20 "$IOR" decode >/dev/full 2>"$tmp/err"; rc=${PIPESTATUS[1]}
[ "$rc" = 1 ] && [ "$(cat "$tmp/err")" = "$full" ] && ok || bad "endless input to /dev/full: exit $rc: $(cat "$tmp/err")"
# A command whose output is written stays silent and exits 0.
"$IOR" decode "$echo_ior" >/dev/null 2>"$tmp/err" && [ ! -s "$tmp/err" ] && ok || bad "decode >/dev/null: $(cat "$tmp/err")"

# --- an output that is an input: the same file through -o, standard
# output or standard input, by another path, or a file not made yet.
cp "$echo_ior" "$tmp/s.txt"
ln -s s.txt "$tmp/link.txt"
same_cases=(
  "explain --html -o $tmp/s.txt $tmp/s.txt|>/dev/null|input $tmp/s.txt and the output $tmp/s.txt are one file"
  "explain -o $tmp/link.txt $echo_ior $tmp/s.txt|>/dev/null|input $tmp/s.txt and the output $tmp/link.txt are one file"
  "explain -o $tmp/new.txt $tmp/../$(basename "$tmp")/new.txt|>/dev/null|input $tmp/../$(basename "$tmp")/new.txt and the output $tmp/new.txt are one file"
  "decode --rewrite $tmp/s.txt|>>$tmp/s.txt|input $tmp/s.txt and standard output are one file"
  "check $echo_ior $tmp/link.txt|>>$tmp/s.txt|input $tmp/link.txt and standard output are one file"
  "decode|<$tmp/s.txt >>$tmp/s.txt|standard input and standard output are one file"
  "compare $echo_ior -|<$tmp/s.txt >>$tmp/s.txt|standard input and standard output are one file"
  "rewrite $tmp/s.txt --host h.example|>>$tmp/s.txt|input $tmp/s.txt and standard output are one file"
  "corbaloc $tmp/s.txt|>>$tmp/s.txt|input $tmp/s.txt and standard output are one file"
)
for c in "${same_cases[@]}"; do
  IFS='|' read -r args redirect want <<<"$c"
  # shellcheck disable=SC2086
  eval "timeout 20 \"\$IOR\" $args $redirect 2>\"\$tmp/err\""; rc=$?
  [ $rc = 2 ] && ok || bad "ior $args $redirect: exit $rc"
  [ "$(cat "$tmp/err")" = "ior: $want: the command would read what it writes" ] && ok \
    || bad "ior $args $redirect: $(cat "$tmp/err")"
  cmp -s "$tmp/s.txt" "$echo_ior" && [ ! -e "$tmp/new.txt" ] && ok || bad "ior $args $redirect changed its input"
done
# Files that are not the output, and outputs that are no file to read
# back, go ahead.
"$IOR" decode "$tmp/s.txt" >>"$tmp/other.txt" && ok || bad "decode to another file"
"$IOR" explain -o "$tmp/page.txt" "$tmp/s.txt" && [ -s "$tmp/page.txt" ] && ok || bad "explain -o another file"
"$IOR" decode /dev/null >/dev/null 2>&1; [ $? = 1 ] && ok || bad "/dev/null in and out is an empty input, not the output"
"$IOR" decode <"$tmp/s.txt" | cat >/dev/null && ok || bad "standard input from a file, out to a pipe"

echo "cli-output: $pass passed, $fail failed"
[ "$fail" = 0 ]
