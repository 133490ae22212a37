#!/usr/bin/env bash
# Files and standard input read as lines by length: a NUL inside a line, an
# overlong line, an endless one (/dev/zero, a pipe without newlines), a last
# line without its newline. The good lines around a bad one still decode,
# with their own line numbers, and every case ends in bounded time.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
ref=$(cat "$ex/omniorb-echo.ior")
# Diagnostics without their grade ("error: "), which some commands print
# and others do not: the checks here are of the input's place and reason.
diag() { sed 's/: error: /: /' "$tmp/err"; }

# --- a NUL mid-line: the line is an error at its column, the next line's
# reference is not swallowed, and line 3 is still line 3.
printf 'IOR:01\0garbage\n%s\nIOR:0\n' "$ref" >"$tmp/nul"
out=$("$IOR" check "$tmp/nul" 2>/dev/null); rc=$?
[ $rc = 1 ] && ok || bad "check with a NUL line: exit $rc"
has "$out" "$tmp/nul:1: error: a NUL character at column 7" nul-check
has "$out" "$tmp/nul:3: error: odd number of hex digits (1)" nul-check-line-3
out=$("$IOR" decode --json "$tmp/nul" 2>"$tmp/err"); rc=$?
[ $rc = 1 ] && ok || bad "decode with a NUL line: exit $rc"
[ "$(wc -l <<<"$out")" = 1 ] && has "$out" '"type_id":"IDL:Echo:1.0"' nul-decode || bad "line 2 not decoded: $out"
has "$(diag)" "ior: $tmp/nul:1: a NUL character at column 7" nul-decode-error

# --- an overlong line, then a good one; a good last line without newline
{ head -c 2000000 /dev/zero | tr '\0' 'a'; printf '\n%s' "$ref"; } >"$tmp/long"
out=$("$IOR" decode --json "$tmp/long" 2>"$tmp/err"); rc=$?
[ $rc = 1 ] && [ "$(wc -l <<<"$out")" = 1 ] && ok || bad "overlong line: exit $rc, $(wc -l <<<"$out") lines"
has "$(diag)" "ior: $tmp/long:1: line longer than 1048576 characters" overlong
printf '%s' "$ref" >"$tmp/nonl"
out=$("$IOR" check "$tmp/nonl" 2>/dev/null); rc=$?
[ $rc = 0 ] && ok || bad "a last line without newline: exit $rc: $out"

# --- endless lines end with an error, in bounded time, for a device, for
# standard input and for a pipe that never sends a newline.
timeout 20 "$IOR" check /dev/zero >"$tmp/out" 2>&1; rc=$?
[ $rc = 1 ] && ok || bad "check /dev/zero: exit $rc"
has "$(cat "$tmp/out")" "/dev/zero:1: error: a NUL character at column 1" devzero
has "$(cat "$tmp/out")" "/dev/zero:1: error: no end of line within 16777216 characters: the rest of the input is not read" devzero
timeout 20 "$IOR" decode </dev/zero >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc = 1 ] && [ "$(wc -l <"$tmp/err")" = 2 ] && [ ! -s "$tmp/out" ] && ok || bad "decode </dev/zero: exit $rc: $(cat "$tmp/err")"
yes IOR:00 | tr -d '\n' | timeout 20 "$IOR" decode >"$tmp/out" 2>"$tmp/err"; rc=${PIPESTATUS[2]}
[ "$rc" = 1 ] && ok || bad "endless pipe: exit $rc"
[ "$(diag)" = "ior: stdin:1: line longer than 1048576 characters
ior: stdin:1: no end of line within 16777216 characters: the rest of the input is not read" ] && ok \
  || bad "endless pipe: $(cat "$tmp/err")"

# --- a reference piped in is answered when its line ends, not when the
# pipe closes.
{ echo "$ref"; sleep 3; } | timeout 2 "$IOR" decode --json >"$tmp/out" 2>/dev/null
has "$(cat "$tmp/out")" '"type_id":"IDL:Echo:1.0"' streaming

echo "cli-input: $pass passed, $fail failed"
[ $fail = 0 ]
