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
has "$out" "$tmp/nul:1:7: error: a NUL character" nul-check
has "$out" "$tmp/nul:3:5: error: odd number of hex digits (1)" nul-check-line-3
out=$("$IOR" decode --json "$tmp/nul" 2>"$tmp/err"); rc=$?
[ $rc = 1 ] && ok || bad "decode with a NUL line: exit $rc"
[ "$(grep -c '"type_id"' <<<"$out")" = 1 ] && has "$out" '"type_id":"IDL:Echo:1.0"' nul-decode || bad "line 2 not decoded: $out"
has "$(diag)" "ior: $tmp/nul:1:7: a NUL character" nul-decode-error

# --- an overlong line, then a good one; a good last line without newline
{ head -c 2000000 /dev/zero | tr '\0' 'a'; printf '\n%s' "$ref"; } >"$tmp/long"
out=$("$IOR" decode --json "$tmp/long" 2>"$tmp/err"); rc=$?
[ $rc = 1 ] && [ "$(grep -c '"type_id"' <<<"$out")" = 1 ] && ok || bad "overlong line: exit $rc, $(wc -l <<<"$out") lines"
has "$(diag)" "ior: $tmp/long:1:1048577: line longer than 1048576 characters" overlong
printf '%s' "$ref" >"$tmp/nonl"
out=$("$IOR" check "$tmp/nonl" 2>/dev/null); rc=$?
[ $rc = 0 ] && ok || bad "a last line without newline: exit $rc: $out"

# --- binary data is one error at its first NUL, and nothing of it is
# read: a program, an image (whose NUL is on its third line), a program on
# standard input. A NUL in text is refused in its line (above).
binary="error: binary data (a NUL character), not text: the input is not read"
printf '\211PNG\r\n\032\n\0\0\0\rIHDR\n' >"$tmp/png"
binary_cases=(
  "check /bin/ls|/bin/ls:1:8: $binary"
  "decode $tmp/png|ior: $tmp/png:3:1: $binary"
  "explain -|ior: stdin:1:8: $binary"
)
for c in "${binary_cases[@]}"; do
  IFS='|' read -r args want <<<"$c"
  # One line, and check's summary.
  lines=1; [ "${args%% *}" = check ] && lines=2
  # shellcheck disable=SC2086
  timeout 20 "$IOR" $args </bin/ls >"$tmp/out" 2>"$tmp/err"; rc=$?
  [ $rc = 1 ] && [ "$(cat "$tmp/out" "$tmp/err" | wc -l)" = $lines ] && ok || bad "$args: exit $rc: $(cat "$tmp/out" "$tmp/err")"
  has "$(cat "$tmp/out" "$tmp/err")" "$want" "binary: $args"
done

# --- endless lines end with an error, in bounded time, for a device, for
# standard input and for a pipe that never sends a newline.
timeout 20 "$IOR" check /dev/zero >"$tmp/out" 2>&1; rc=$?
[ $rc = 1 ] && ok || bad "check /dev/zero: exit $rc"
has "$(cat "$tmp/out")" "/dev/zero:1:1: error: a NUL character" devzero
has "$(cat "$tmp/out")" "/dev/zero:1: error: no end of line within 16777216 characters: the rest of the input is not read" devzero
timeout 20 "$IOR" decode </dev/zero >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc = 1 ] && [ "$(wc -l <"$tmp/err")" = 2 ] && [ ! -s "$tmp/out" ] && ok || bad "decode </dev/zero: exit $rc: $(cat "$tmp/err")"
yes IOR:00 | tr -d '\n' | timeout 20 "$IOR" decode >"$tmp/out" 2>"$tmp/err"; rc=${PIPESTATUS[2]}
[ "$rc" = 1 ] && ok || bad "endless pipe: exit $rc"
[ "$(diag)" = "ior: stdin:1:1048577: line longer than 1048576 characters
ior: stdin:1: no end of line within 16777216 characters: the rest of the input is not read" ] && ok \
  || bad "endless pipe: $(cat "$tmp/err")"

# --- what the tool writes, it reads back: a reference or URL longer than
# the line limit is refused, not written; one within it reads back.
# big N HOST OCTET COUNT: a big-endian reference of N IIOP 1.0 profiles
# HOST:2809 whose key is COUNT times the octet (hex).
big() {
  python3 - "$@" <<'PY'
import struct, sys
n, host, key = int(sys.argv[1]), sys.argv[2].encode(), bytes.fromhex(sys.argv[3]) * int(sys.argv[4])
def s(b): return struct.pack(">I", len(b) + 1) + b + b"\0"
def pad(b, a): return b + b"\0" * (-len(b) % a)
body = pad(pad(b"\0\1\0\0" + s(host), 2) + struct.pack(">H", 2809), 4) + struct.pack(">I", len(key)) + key
out = pad(b"\0\0\0\0" + s(b"IDL:X:1.0"), 4) + struct.pack(">I", n)
for _ in range(n):
    out = pad(out, 4) + struct.pack(">II", 0, len(body)) + body
print("IOR:" + out.hex())
PY
}
big 14000 h 6b 1 >"$tmp/big"
"$IOR" rewrite "$tmp/big" --host orb.example >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc = 1 ] && [ ! -s "$tmp/out" ] && ok || bad "an overlong rewrite: exit $rc, $(wc -c <"$tmp/out") octets out"
has "$(cat "$tmp/err")" "ior: $tmp/big:1: error: the rewritten reference would be 1120046 characters, more than the 1048576 of a line that ior reads: not written" overlong-rewrite
"$IOR" rewrite "$tmp/big" --host g | "$IOR" decode --brief | grep -c ' g:2809 ' >"$tmp/out"
[ "$(cat "$tmp/out")" = 14000 ] && ok || bad "a rewrite within the limit does not read back: $(cat "$tmp/out")"
# A key of 400,000 octets 0xff: 800,000 hex digits, 1,200,000 characters
# as a URL's %FF escapes.
big 1 h ff 400000 >"$tmp/big"
"$IOR" corbaloc "$tmp/big" >"$tmp/out" 2>"$tmp/err"; rc=$?
[ $rc = 1 ] && [ ! -s "$tmp/out" ] && ok || bad "an overlong URL: exit $rc"
has "$(cat "$tmp/err")" "the URL would be 1200025 characters, more than the 1048576 of a line that ior reads: not written" overlong-url

# --- every command names the place of a text error as FILE:LINE:COLUMN,
# the first wrong character (an input without an octet is empty at 1:1);
# each case is one line of a file, after a comment line, so it is line 2.
text_cases=(
  "empty input|@empty|1:1: error: empty input"
  "no prefix|hello|2:1: error: not a stringified reference (no \"IOR:\" or \"corbaloc:\" prefix)"
  "no colon|  IOR0000|2:6: error: \"IOR\" without its colon"
  "prefix alone|IOR:|2:5: error: nothing behind \"IOR:\""
  "wrong prefix|IOP:00|2:3: error: \"IOP:\" is not a prefix of a reference (\"IOR:\" or \"corbaloc:\")"
  "odd digits|IOR:000|2:7: error: odd number of hex digits (3)"
  "not hex|IOR:00x0|2:7: error: 'x' is not a hex digit"
  "quoted|\"IOR:0000\"|2:1: error: a reference in quotes: give it without them"
  "folded|0000000100000000|2:1: error: hex digits without \"IOR:\" in front: a reference folded over lines must be joined into one"
  "byte-order mark|$(printf '\357\273\277')IOR:00|2:1: error: a byte-order mark (U+FEFF) before the reference: remove it"
  "corbaloc port| corbaloc:iiop:h:x/k|2:18: error: a port that is not a number from 0 to 65535"
  "corbaloc escape|corbaloc:iiop:h/a%4|2:18: error: '%' not followed by two hex digits"
  "corbaname port|corbaname:iiop:h:x#a|2:18: error: a port that is not a number from 0 to 65535"
  "corbaname escape|  corbaname:iiop:h:1#a%z|2:23: error: a '%' not followed by two hex digits"
  "corbaname address|corbaname:#a|2:11: error: a corbaname URL without an address"
)
for c in "${text_cases[@]}"; do
  IFS='|' read -r name line want <<<"$c"
  if [ "$line" = @empty ]; then : >"$tmp/text"; else printf '# one bad line\n%s\n' "$line" >"$tmp/text"; fi
  for cmd in decode "decode --json" check explain corbaloc ping "rewrite --host h.example"; do
    # shellcheck disable=SC2086
    "$IOR" $cmd "$tmp/text" >"$tmp/out" 2>"$tmp/err"; rc=$?
    [ $rc = 1 ] && ok || bad "$cmd, $name: exit $rc"
    has "$(cat "$tmp/out" "$tmp/err")" "$tmp/text:$want" "$cmd, $name"
  done
done
# A folded reference: its first line says so too, in every command.
printf '%s\n%s\n' "${ref:0:76}" "${ref:76}" >"$tmp/folded"
for cmd in decode check explain "rewrite --host h.example"; do
  # shellcheck disable=SC2086
  "$IOR" $cmd "$tmp/folded" >"$tmp/out" 2>"$tmp/err"; rc=$?
  [ $rc = 1 ] && ok || bad "$cmd, folded: exit $rc"
  has "$(cat "$tmp/out" "$tmp/err")" "$tmp/folded:1: error: the next line goes on in hex digits: a reference folded over lines must be joined into one" "$cmd, folded head"
done
# An argument is line 1 of itself; a mistyped head is named even though no
# file has that name.
"$IOR" explain IOR:0q >/dev/null 2>"$tmp/err"
has "$(cat "$tmp/err")" "ior: IOR:0q:1:6: error: 'q' is not a hex digit" literal
"$IOR" decode IOR >/dev/null 2>"$tmp/err"
has "$(cat "$tmp/err")" "ior: IOR:1:4: error: \"IOR\" without its colon, and no file of that name" literal-no-colon
"$IOR" decode '' >/dev/null 2>"$tmp/err"
has "$(cat "$tmp/err")" "ior: (empty argument):1:1: error: empty input" literal-empty
"$IOR" check </dev/null >/dev/null 2>"$tmp/err"
has "$(cat "$tmp/err")" "ior: stdin:1:1: error: empty input" empty-stdin
printf '# nothing\n\n' | "$IOR" decode 2>"$tmp/err"
has "$(cat "$tmp/err")" "ior: stdin: error: no reference in it" comments-only

# --- --json: a record for every input refused, in its place among the
# references, beside the message on stderr: where, the field path, the
# reason and the octet for octets that do not read; null path and octet
# for a text that is no reference. A reference's own line is shown here as
# REF, or as FINDING for check's object of its findings.
damaged=IOR:01000000020000004100000001000000000000001000000001010200ffffffff0000000000000000
printf '%s\nIOR:0g\n%s\n' "$damaged" "$ref" >"$tmp/mixed"
no_file='neither a reference (no \"IOR:\" or \"corbaloc:\" prefix) nor a file (No such file or directory)'
"$IOR" decode --json "$tmp/mixed" "$tmp/none" >"$tmp/out" 2>"$tmp/err"; status=$?
cat >"$tmp/want" <<EOF
{"input":"$tmp/mixed:1","error":{"path":"profiles[0].host","reason":"length 4294967295 reaches past the end of the encapsulation (8 octets left)","octet":28},"schema":2}
{"input":"$tmp/mixed:2:6","error":{"path":null,"reason":"'g' is not a hex digit","octet":null},"schema":2}
REF
{"input":"$tmp/none","error":{"path":null,"reason":"$no_file","octet":null},"schema":2}
EOF
"$IOR" check --json "$tmp/mixed" /bin/ls >"$tmp/out2" 2>"$tmp/err2"; status2=$?
cat >"$tmp/want2" <<EOF
FINDING
{"input":"$tmp/mixed:2:6","error":{"path":null,"reason":"'g' is not a hex digit","octet":null},"schema":2}
FINDING
{"input":"/bin/ls:1:8","error":{"path":null,"reason":"binary data (a NUL character), not text: the input is not read","octet":null},"schema":2}
EOF
for n in "" 2; do
  out=$tmp/out$n err=$tmp/err$n status_of=status$n
  [ "${!status_of}" = 1 ] && ok || bad "json records $n: exit ${!status_of}"
  python3 -c 'import json, sys; [json.loads(l) for l in sys.stdin]' <"$out" && ok || bad "json records $n: not JSON Lines"
  sed -E 's/^\{"input":"[^"]*","(type_id|reference)".*/\1/; s/^type_id$/REF/; s/^reference$/FINDING/' "$out" | diff - "$tmp/want$n" >"$tmp/diff" \
    && ok || bad "json records $n: $(cat "$tmp/diff")"
  [ "$(grep -c ': error: ' "$err")" = $((${n:-0} == 2 ? 2 : 3)) ] && ok || bad "json records $n: stderr: $(cat "$err")"
done

# --- a reference piped in is answered when its line ends, not when the
# pipe closes.
{ echo "$ref"; sleep 3; } | timeout 2 "$IOR" decode --json >"$tmp/out" 2>/dev/null
has "$(cat "$tmp/out")" '"type_id":"IDL:Echo:1.0"' streaming

echo "cli-input: $pass passed, $fail failed"
[ $fail = 0 ]
