#!/usr/bin/env bash
# The worked examples of the library's reference (examples/library/) do
# what their pages say: each NAME.out is a transcript, the command on its
# first line and what it prints (standard output) below. A reference the
# reader refuses is an error, with nothing left behind (the sanitizer
# build holds the examples to that too).
set -euo pipefail
: "${IOP_SOURCE_DIR:?}" "${IOP_EXAMPLES_DIR:?}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
cd "$IOP_SOURCE_DIR"
export PATH=$IOP_EXAMPLES_DIR:$PATH

for transcript in examples/library/*.out; do
  cmd=$(head -1 "$transcript")
  cmd=${cmd#\$ }
  want=$(tail -n +2 "$transcript")
  if got=$(bash -c "$cmd" 2>"$IOP_EXAMPLES_DIR/stderr"); then
    [ "$got" = "$want" ] && ok || bad "$cmd: printed
$got
not
$want"
  else
    bad "$cmd: exit $?: $(cat "$IOP_EXAMPLES_DIR/stderr")"
  fi
done
# Every example has its transcript.
for src in examples/library/*.c; do
  [ -f "${src%.c}.out" ] && ok || bad "no transcript for $src"
done

# Bad input: a usage error is exit 2, a refused reference exit 1, each with
# one line on standard error.
error_cases=(
  "read-ior|2|usage: read-ior IOR:..."
  "read-ior IOR:00|1|read-ior: not a well-formed reference"
  "describe IOR:0|1|describe: odd number of hex digits (1)"
  "harvest-key corbaloc::h/k|1|harvest-key: not a stringified reference (no \"IOR:\" prefix)"
  "compare-hash IOR:00 IOR:00|1|compare-hash: malformed IOR"
  "copy-profiles IOR:0g|1|copy-profiles: 'g' at position 5 is not a hex digit"
)
for c in "${error_cases[@]}"; do
  IFS='|' read -r cmd want_rc want_err <<<"$c"
  rc=0
  # shellcheck disable=SC2086
  err=$($cmd 2>&1 >/dev/null) || rc=$?
  [ "$rc" = "$want_rc" ] && [ "$err" = "$want_err" ] && ok || bad "$cmd: exit $rc, '$err', not $want_rc, '$want_err'"
done

echo "library-examples: $pass passed, $fail failed"
[ "$fail" = 0 ]
