#!/usr/bin/env bash
# What a new user meets first: each command's usage names the command,
# GLib's ellipses and quotes come out right in a UTF-8 locale and as ASCII
# in another, a mistyped command gets one line and the list of commands, a
# command waiting on a terminal says so, and no help text assumes that the
# reader knows the ORB behind this module.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

commands=$("$IOR" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]*\) .*/\1/p')
[ "$(wc -w <<<"$commands")" = 12 ] && ok || bad "commands in ior --help: $commands"

# --- usage lines, in a UTF-8 locale and in plain C
usage_cases=(
  "decode|C.UTF-8|ior decode [OPTION…] [INPUT…] - what is in an object reference"
  "decode|C|ior decode [OPTION...] [INPUT...] - what is in an object reference"
  "check|C.UTF-8|ior check [OPTION…] [INPUT…] - "
  "explain|C.UTF-8|ior explain [OPTION…] [INPUT…] - "
  "corbaloc|C.UTF-8|ior corbaloc [OPTION…] [INPUT…] - "
  "ping|C.UTF-8|ior ping [OPTION…] [INPUT…] - "
  "encode|C|ior encode [OPTION...] - "
)
for c in "${usage_cases[@]}"; do
  IFS='|' read -r cmd locale want <<<"$c"
  out=$(LC_ALL=$locale "$IOR" "$cmd" --help) && ok || bad "$cmd --help: exit $?"
  has "$(sed -n 2p <<<"$out")" "  $want" "usage of $cmd in $locale"
done
for cmd in $commands; do
  [ "$(LC_ALL=C "$IOR" "$cmd" --help | sed -n 2p | cut -d' ' -f3-4)" = "ior $cmd" ] && ok || bad "usage of $cmd"
done
# GLib's own quotes in its messages
err=$(LC_ALL=C.UTF-8 "$IOR" ping --timeout abc x 2>&1)
[ "$err" = "ior: Cannot parse double value “abc” for --timeout" ] && ok || bad "UTF-8 quotes: $err"
err=$(LC_ALL=C "$IOR" ping --timeout abc x 2>&1)
[ "$err" = 'ior: Cannot parse double value "abc" for --timeout' ] && ok || bad "ASCII quotes: $err"

# --- a mistyped command: one line and the commands, exit 2
"$IOR" decod x >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc = 2 ] && [ ! -s "$tmp/out" ] && ok || bad "mistyped command: exit $rc"
[ "$(cat "$tmp/err")" = "ior: unknown command 'decod' ('ior --help' describes the commands)
ior: commands: $(echo $commands)" ] && ok || bad "mistyped command: $(cat "$tmp/err")"

# --- no input on a terminal: the command says it waits for standard input
# (on stderr); -q keeps it quiet; a pipe is read without a word.
cat >"$tmp/on-tty.py" <<'PY'
import os, pty, subprocess, sys, time
m, s = pty.openpty()
p = subprocess.Popen(sys.argv[1:], stdin=s, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
os.close(s)
time.sleep(0.3)
os.write(m, b"\x04")
out, err = p.communicate(timeout=10)
sys.stdout.write(err.decode())
PY
wait_line="ior: reading references from standard input, one a line; Ctrl-D ends it"
for cmd in decode check ping; do
  has "$(python3 "$tmp/on-tty.py" "$IOR" $cmd)" "$wait_line" "$cmd on a terminal"
done
python3 "$tmp/on-tty.py" "$IOR" decode -q | grep -qF "$wait_line" && bad "-q on a terminal" || ok
"$IOR" decode </dev/null 2>&1 | grep -qF "$wait_line" && bad "said on a pipe" || ok

# --- ior help: a command's help as COMMAND --help gives it, a topic, and
# the mistakes
[ "$("$IOR" help check)" = "$("$IOR" check --help)" ] && ok || bad "ior help check"
[ "$("$IOR" help)" = "$("$IOR" --help)" ] && ok || bad "ior help"
for topic in $("$IOR" --help | sed -n '/^Topics/,/^$/s/^  \([a-z]*\) .*/\1/p'); do
  [ "$("$IOR" help "$topic" | wc -l)" -gt 10 ] && ok || bad "ior help $topic"
done
has "$("$IOR" help inputs)" "FILE:LINE:COLUMN" "help inputs"
has "$("$IOR" help json)" '"error": {"path": str | null, "reason": str, "octet": int | null}' "help json"
"$IOR" help nothing >/dev/null 2>"$tmp/err"; rc=$?
[ $rc = 2 ] && has "$(cat "$tmp/err")" "ior: unknown command 'nothing'" "help nothing" || bad "help nothing: exit $rc"
"$IOR" help check decode >/dev/null 2>&1; [ $? = 2 ] && ok || bad "help of two commands"

# --- the examples of every help text that need no file of the reader's
# and no server (a naming service for corbaname:) run as they stand,
# wherever the tool is installed.
examples=0
while read -r line; do
  # shellcheck disable=SC2086
  eval "\"\$IOR\" ${line#ior }" </dev/null >/dev/null 2>"$tmp/err" && ok || bad "example '$line': $(cat "$tmp/err")"
  examples=$((examples + 1))
done < <(for c in "" $commands; do "$IOR" $c --help; done | sed -n 's/^  \(ior [^[]*\)$/\1/p' |
  grep -vE '\.(ior|txt|html|log)|\\$|\||\$\(| (ping|names|resolve) |corbaname:')
[ "$examples" -ge 8 ] && ok || bad "only $examples examples run"

# --- words that assume the reader knows the ORB behind this module
# (compare's texts are being rewritten with what compare says; they join
# this list then)
for cmd in "" $(sed 's/compare//' <<<"$commands"); do
  # shellcheck disable=SC2086
  help=$("$IOR" $cmd --help)
  if grep -nE "the ORB|this ORB|an ORB listening|not kept" <<<"$help" >"$tmp/words"; then
    bad "ior $cmd --help: $(cat "$tmp/words")"
  else ok; fi
done

echo "cli-help: $pass passed, $fail failed"
[ "$fail" = 0 ]
