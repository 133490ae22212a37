#!/usr/bin/env bash
# ior scan: references found in text (wherever they stand in a line,
# wrapped, cut short), in binary files (stringified and by structure) and
# in captures; the output forms; the exit status as grep's.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

ref=$(head -1 "$ex/omniorb-echo.ior")
line="IDL:Echo:1.0 at orb.example:2809, 1 profile"

# Text: one reference per fixture. Row: name | file contents (printf %b) |
# the place it must be found at.
text_cases=(
  "after a timestamp|2024-01-01 12:00:01 INFO ref=$ref ok\n|1:30"
  "in quotes|  \"$ref\"\n|1:4"
  "in XML|<ref ior=\"$ref\"/>\n|1:11"
  "in JSON|{\"a\":1,\"ior\":\"$ref\"}\n|1:15"
  "lower-case prefix|x ior:${ref:4}\n|1:3"
  "with CRLF|first\r\n$ref\r\n|2:1"
  "wrapped at 64|$(fold -w 64 <<<"$ref" | sed 's/$/\\n/' | tr -d '\n')|1:1"
  "wrapped at 76 behind > |$(fold -w 76 <<<"$ref" | sed 's/^/> /; s/$/\\n/' | tr -d '\n')|1:3"
  "wrapped, indented, after a label|ref: ${ref:0:60}\n      ${ref:60:60}\n      ${ref:120}\n|1:6"
  "wrapped with CRLF|${ref:0:64}\r\n${ref:64}\r\n|1:1"
  "a corbaloc: URL in a sentence|see corbaloc:iiop:1.2@host.example:2809/NameService.\n|1:5"
)
for row in "${text_cases[@]}"; do
  IFS='|' read -r name contents place <<<"$row"
  printf '%b' "$contents" >t.txt
  out=$("$IOR" scan t.txt 2>err)
  status=$?
  [ $status = 0 ] && ok || bad "$name: exit $status: $(cat err)"
  has "$out" "t.txt:$place: " "$name"
  has "$out" "1 reference (1 distinct) in 1 input; 0 cut, 0 refused" "$name: summary"
  [ -s err ] && bad "$name: stderr: $(cat err)" || ok
done

# Wrapped lines are not joined where it is not safe: under another quote
# prefix, or when the first line reads whole already.
printf '> %s\n>> %s\n' "${ref:0:60}" "${ref:60}" >t.txt
out=$("$IOR" scan t.txt 2>&1)
has "$out" "t.txt:1:3: warning: a reference cut short: it stops at 1:63" "other prefix not joined"
printf '%s\n%s\n' "$ref" "0000000000000000" >t.txt
out=$("$IOR" scan --ior t.txt 2>&1)
[ "$out" = "$ref" ] && ok || bad "a whole reference is not joined with the hex line behind it: $out"

# A reference cut short is reported with where it stops, and counted.
printf 'x %s\n' "${ref:0:200}" >t.txt
out=$("$IOR" scan t.txt 2>err)
[ $? = 1 ] && ok || bad "only a cut reference: not exit 1"
has "$(cat err)" "ior: t.txt:1:3: warning: a reference cut short: it stops at 1:203 (profiles[0].profile_data: length 88 reaches past the end of the reference (62 octets left) at octet 32)" cut
has "$out" "0 references (0 distinct) in 1 input; 1 cut, 0 refused" cut-summary

# A candidate the walk refuses is counted, and named with -v only.
printf 'x IOR:%s\n' "000000000000000241420000000000000000" >t.txt
out=$("$IOR" scan t.txt 2>&1)
has "$out" "0 references (0 distinct) in 1 input; 0 cut, 1 refused" refused-count
grep -q "not a reference" <<<"$out" && bad "a refused candidate named without -v: $out" || ok
out=$("$IOR" scan -v t.txt 2>&1)
has "$out" "ior: t.txt:1:3: note: not a reference: " refused-verbose

# Repeats: --unique folds them, --ior prints each distinct one once, and
# its output is input to the other commands.
printf '%s\n%s %s\n%s\n' "$ref" "$ref" "$(head -1 "$ex/omniorb-echo-big-endian.ior")" "$ref" >t.txt
out=$("$IOR" scan --unique t.txt 2>&1)
has "$out" "3x $line
  first t.txt:1:1, last t.txt:3:1" unique
has "$out" "4 references (2 distinct) in 1 input" unique-summary
[ "$("$IOR" scan --ior t.txt | wc -l)" = 2 ] && ok || bad "--ior: not two lines"
"$IOR" scan --ior t.txt | "$IOR" check >/dev/null 2>&1 && ok || bad "--ior output does not check"
out=$("$IOR" scan --json t.txt | head -1)
has "$out" '{"input":"t.txt","line":1,"column":1,"type_id":"IDL:Echo:1.0"' json
has "$out" '"schema":2}' json-schema

# Binary: a stringified run and references by structure in both byte
# orders, at odd offsets, and one cut by the end of the file.
read -r at_le at_be at_text at_cut < <(python3 - "$ex" <<'PY'
import binascii, sys
ex = sys.argv[1]
le = binascii.unhexlify(open(ex + "/omniorb-echo.ior").readline().strip()[4:])
be = binascii.unhexlify(open(ex + "/omniorb-echo-big-endian.ior").readline().strip()[4:])
text = open(ex + "/combat-two-addresses.ior").readline().strip().encode()
data = bytes(range(256)) * 4 + b"\0" + le[4:] + b"\xff" * 3 + be[4:] + b"\0IDL:" + b"\0junk " + text + b"\0" + le[4:60]
open("blob.bin", "wb").write(data)
print(1025, 1025 + len(le) - 4 + 3, data.index(text), data.rindex(le[4:60]))
PY
)
out=$("$IOR" scan blob.bin 2>err)
[ "$(sed -n 's/^blob.bin@\([0-9]*\):.*/\1/p' <<<"$out" | tr '\n' ' ')" = "$at_le $at_be $at_text " ] && ok \
  || bad "binary finds not in the order of their offsets: $out"
has "$out" "blob.bin@$at_le: $line" "binary little-endian"
has "$out" "blob.bin@$at_be: $line" "binary big-endian"
has "$out" "blob.bin@$at_text: (no type id) at orb.example:2809, 2 profiles" "binary stringified"
has "$(cat err)" "ior: blob.bin@$at_cut: warning: a reference cut short: its profiles run past the end of the data, 56 octets after its type id's length" "binary cut"
has "$out" "3 references (3 distinct) in 1 input; 1 cut, 0 refused" binary-summary
# --as text reads it as text: the NUL octets are characters like others.
out=$("$IOR" scan --as text blob.bin 2>/dev/null)
has "$out" "1 reference (1 distinct)" "--as text"

# Inputs larger than what is held at once: references across the seams
# of the stretches read (mapped windows of a file, blocks of a pipe) are
# found at the same places either way.
read -r big_at1 big_at2 big_line < <(python3 - "$ex" <<'PY'
import binascii, sys
le = binascii.unhexlify(open(sys.argv[1] + "/omniorb-echo.ior").readline().strip()[4:])[4:]
text = open(sys.argv[1] + "/omniorb-echo.ior").readline().strip()
mib = 1 << 20
at1 = 16 * mib - 30
data = bytearray(at1) + le + bytearray(mib) + le
open("big.bin", "wb").write(data)
line = "x" * 99 + "\n"
n = (17 * mib + 40) // len(line)
with open("big.txt", "w") as f:
    f.write(line * n + "ref " + text + "\n" + line * 1000)
print(at1, len(data) - len(le), n + 1)
PY
)
out=$("$IOR" scan big.bin 2>&1)
has "$out" "big.bin@$big_at1: $line" "across a window"
has "$out" "big.bin@$big_at2: $line" "at the end of a large file"
out=$(cat big.bin | "$IOR" scan --as binary - 2>&1)
has "$out" "(stdin)@$big_at1: $line" "across a block"
has "$out" "(stdin)@$big_at2: $line" "at the end of a pipe"
out=$("$IOR" scan big.txt 2>&1)
has "$out" "big.txt:$big_line:5: $line" "a large text file"
out=$(cat big.txt | "$IOR" scan - 2>&1)
has "$out" "(stdin):$big_line:5: $line" "a large text pipe"
rm -f big.bin big.txt

# Captures, crafted: each must give the message lines and the summary.
# Row: file | what the output must hold, in order, lines split on ';'.
python3 "$IOP_SOURCE_DIR/tests/support/make-captures.py" "$ex" . || bad "make-captures.py failed"
ref_line="  $line"
capture_cases=(
  "basic.pcap|basic.pcap:frame 2: 2023-11-14T22:13:21.000250Z 10.0.0.2:2809 > 10.0.0.1:40001 GIOP 1.2 Reply id 5 (resolve) NO_EXCEPTION, body+0;$ref_line;basic.pcap:frame 4: 2023-11-14T22:13:23.000250Z 10.0.0.2:2809 > 10.0.0.1:40002 GIOP 1.0 Reply id 9 (get_ref) NO_EXCEPTION, body+0;2 references (2 distinct) in 1 input; 0 cut, 0 refused"
  "reorder.pcap|reorder.pcap:frame 7: 2023-11-14T22:13:26.000250Z 10.0.0.2:2809 > 10.0.0.1:40000 GIOP 1.2 Reply id 7 (factory) NO_EXCEPTION, body+0;$ref_line;1 reference (1 distinct)"
  "fragments.pcap|fragments.pcap:frame 4: 2023-11-14T22:13:23.000250Z 10.0.0.2:2809 > 10.0.0.1:40000 GIOP 1.2 Reply id 3 (resolve) NO_EXCEPTION, body+0;fragments.pcap:frame 6: 2023-11-14T22:13:25.000250Z 10.0.0.2:2809 > 10.0.0.1:40000 GIOP 1.1 Reply id 4 (list) NO_EXCEPTION, body+0;2 references (2 distinct)"
  "forward.pcap|GIOP 1.0 Reply id 1 (_is_a) LOCATION_FORWARD, body+0 (the forward);GIOP 1.2 LocateReply id 2 OBJECT_FORWARD, body+0 (the forward);2 references (2 distinct)"
  "midstream.pcap|midstream.pcap:frame 1: 2023-11-14T22:13:20.000250Z 10.0.0.2:2809 > 10.0.0.1:40000 GIOP 1.2 Reply id 2 NO_EXCEPTION, body+0;1 reference (1 distinct)"
  "ipv6-vlan.pcap|ipv6-vlan.pcap:frame 2: 2023-11-14T22:13:21.000250Z [2001:db8::2]:2809 > [2001:db8::1]:40000 GIOP 1.2 Reply id 5 (resolve) NO_EXCEPTION, body+0;1 reference (1 distinct)"
  "two-interfaces.pcapng|two-interfaces.pcapng:frame 3: 2023-11-14T22:13:22.000000Z [2001:db8::2]:2809 > [2001:db8::1]:40011 GIOP 1.1 Reply id 11 (resolve_str) NO_EXCEPTION, body+0;two-interfaces.pcapng:frame 4: 2023-11-14T22:13:23.000000Z 10.0.0.2:2809 > 10.0.0.1:40010 GIOP 1.2 Reply id 5 (resolve) NO_EXCEPTION, body+0;2 references (2 distinct)"
  "snap.pcap|ior: snap.pcap:frame 2: warning: a reference cut short: its profiles run past the end of the data, 64 octets after its type id's length;0 references (0 distinct) in 1 input; 1 cut, 0 refused"
  "garbage.pcap|garbage.pcap:frame 102: 2023-11-14T22:15:01.000250Z 10.0.0.2:2809 > 10.0.0.1:40099 GIOP 1.2 Reply id 5 (resolve) NO_EXCEPTION, body+0;1 reference (1 distinct) in 1 input; 0 cut, 0 refused"
  "huge-giop.pcap|ior: huge-giop.pcap:frame 1: note: a GIOP message of 4294967295 octets, more than the 16 MiB a message is read to: passed over;huge-giop.pcap:frame 2: 2023-11-14T22:13:21.000250Z 10.0.0.2:2809 > 10.0.0.1:40000 GIOP 1.2 Reply id 8 NO_EXCEPTION, body+0"
  "endless-fragments.pcap|ior: endless-fragments.pcap:frame 281: note: the fragments of a GIOP message run past the 16 MiB a message is read to: the message is passed over;0 references"
  "many-streams.pcap|ior: many-streams.pcap: note: 23616 TCP streams were left unfollowed to keep at most 16384 open at once;0 references"
  "huge-record.pcap|ior: huge-record.pcap: error: frame 1: a record length of 4294967295 octets, more than a capture holds: the rest of the file is not read"
  "short-header.pcap|ior: short-header.pcap: error: the pcap file header is cut short (24 octets needed)"
)
for row in "${capture_cases[@]}"; do
  IFS='|' read -r file expected <<<"$row"
  out=$("$IOR" scan "$file" 2>&1)
  status=$?
  IFS=';' read -ra wants <<<"$expected"
  rest=$out
  for want in "${wants[@]}"; do
    if [[ "$rest" == *"$want"* ]]; then
      rest=${rest#*"$want"}
      ok
    else
      bad "$file: no '$want' (in order) in: $out"
    fi
  done
  case $file in
    huge-record.pcap | short-header.pcap) want_status=2 ;;
    snap.pcap | endless-fragments.pcap | many-streams.pcap) want_status=1 ;;
    *) want_status=0 ;;
  esac
  [ $status = $want_status ] && ok || bad "$file: exit $status, not $want_status"
done
# The JSON of a capture's reference: where it was, then decode's members.
out=$("$IOR" scan --json forward.pcap | head -1)
has "$out" '{"input":"forward.pcap","frame":2,"time":"2023-11-14T22:13:21.000250Z","src":"10.0.0.2","sport":2809,"dst":"10.0.0.1","dport":40000,"giop":"1.0","message":"Reply","request_id":1,"operation":"_is_a","status":"LOCATION_FORWARD","message_offset":24,"body_offset":0,"found_by":"forward","type_id":"IDL:Echo:1.0"' capture-json
# --as capture on a file that is none; --as binary reads a capture's octets.
"$IOR" scan --as capture t.txt >/dev/null 2>err
[ $? = 2 ] && ok || bad "--as capture on text: not exit 2"
has "$(cat err)" "ior: t.txt: error: not a pcap or pcapng file" as-capture
out=$("$IOR" scan --as binary basic.pcap 2>&1)
has "$out" "2 references (2 distinct)" as-binary

# Directories with -r, and the exit status as grep's.
mkdir -p d/sub && printf '%s\n' "$ref" >d/sub/a.log && echo nothing >d/b.log
out=$("$IOR" scan -r d 2>&1)
has "$out" "d/sub/a.log:1:1: $line" recursive
has "$out" "1 reference (1 distinct) in 2 inputs" recursive-summary
out=$("$IOR" scan d 2>&1)
[ $? = 2 ] && ok || bad "a directory without -r: not exit 2"
has "$out" "ior: d: error: is a directory (-r scans the files in it)" directory
"$IOR" scan d/b.log >/dev/null 2>&1
[ $? = 1 ] && ok || bad "nothing found: not exit 1"
"$IOR" scan d/sub/a.log missing >/dev/null 2>&1
[ $? = 2 ] && ok || bad "an unreadable input: not exit 2"
printf '%s\n' "$ref" | "$IOR" scan --ior - >out 2>&1 && [ "$(cat out)" = "$ref" ] && ok || bad "stdin: $(cat out)"
# Several inputs at once: the output is that of one at a time, byte for
# byte, diagnostics in their places among the lines (stdout and stderr to
# one file), whatever the mode. Two inputs write more than an input keeps
# before its turn; the failing inputs say so in place and give exit 2.
python3 - "$ref" <<'PY'
import sys
with open("many.txt", "w") as f:
    for i in range(30000):
        f.write("%d ref=%s\n" % (i, sys.argv[1]))
PY
cp many.txt many2.txt
cp "$ex/omniorb-echo.ior" plain.ior
printf 'x %s\n' "${ref:0:200}" >cut.txt
jobs_inputs=(many.txt basic.pcap missing blob.bin short-header.pcap cut.txt many2.txt d plain.ior fragments.pcap - forward.pcap)
for mode in "" --ior --json --unique; do
  for j in 1 4; do
    # shellcheck disable=SC2086  # an empty mode is no argument
    "$IOR" scan $mode -r --jobs $j "${jobs_inputs[@]}" <t.txt >"jobs$j.out" 2>&1
    echo "exit $?" >>"jobs$j.out"
  done
  cmp -s jobs1.out jobs4.out && ok || bad "--jobs 4 ${mode:-(lines)}: not the output of --jobs 1: $(diff jobs1.out jobs4.out | head -5)"
  has "$(cat jobs4.out)" "exit 2" "--jobs 4 ${mode:-(lines)}: exit status"
  [ -z "$mode" ] && cp jobs4.out lines.out
done
# In their places: after the lines of the input before, before those of
# the input behind.
[[ "$(cat lines.out)" == *"many.txt:30000:11: "*"basic.pcap:frame 4: "*"ior: missing: error: cannot open: No such file or directory
blob.bin@"*"ior: blob.bin@"*": warning: a reference cut short"*"ior: short-header.pcap: error: the pcap file header is cut short (24 octets needed)
ior: cut.txt:1:3: warning: a reference cut short"*"
many2.txt:1:7: "* ]] && ok || bad "--jobs: the diagnostics not in their places: $(grep -v '^many' lines.out)"
out=$("$IOR" scan -j 3 d/sub/a.log 2>&1)
has "$out" "1 reference (1 distinct) in 1 input" "--jobs more than the inputs"
rm -f many.txt many2.txt jobs1.out jobs4.out lines.out

# One large text file is scanned in pieces at once (--jobs): the output is
# that of one scanner, byte for byte. Every line is 81 octets, so the test
# knows where each piece starts (behind the first newline at or after its
# share of the file) for 2, 3, 5 and 6 pieces, and puts across each start a
# reference wrapped over lines (plain, behind "> ", with a URL behind its
# last part), one cut at the piece's end whose next line begins with hex
# digits, and one whose join fails. A second file is references only, more
# than a piece holds before its turn.
python3 - "$ref" "$(head -1 "$ex/module-echo.ior")" <<'PY'
import sys
ref, big = sys.argv[1], sys.argv[2]
n = 24 * 2**20 // 81
size = n * 81
lines = ["%-80s" % ("2027-01-01 12:00:00.000 INFO filler %d" % i) for i in range(n)]
starts = set()
for p in (2, 3, 5, 6):
    for k in range(1, p):
        at = size // p * k - 1
        starts.add(-(-(at - 80) // 81) + 1)
def wrapped(text, width, prefix=""):
    return [prefix + text[i:i + width] for i in range(0, len(text), width)]
url_behind = wrapped("y " + ref, 80)
url_behind[-1] += " corbaloc::h.example:2809/K"
cases = [
    wrapped("x ref=" + big, 80),
    wrapped("q " + big, 78, "> "),
    url_behind,
    ["z " + big[:78]],
    ["w " + big[:78], "ABCDEF0123 not the rest"],
]
# The first five starts have a case's first line just before them, the
# others the start in the middle of a join.
for i, s in enumerate(sorted(starts)):
    rows = cases[i % len(cases)]
    first = s - 1 - (i // len(cases)) * (len(rows) > 2)
    for j, r in enumerate(rows):
        lines[first + j] = "%-80s" % r
with open("pieces.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
with open("dense.txt", "w") as f:
    for i in range(40000):
        f.write("%d ref=%s\n" % (i, big if i % 3 else ref))
PY
# shellcheck disable=SC2086  # an empty mode is no argument
for input in pieces.txt dense.txt; do
  for mode in "" --ior --json --unique; do
    "$IOR" scan $mode -j 1 "$input" >p1.out 2>&1
    echo "exit $?" >>p1.out
    # The joins across the starts are made, the three cut ones said.
    [ -z "$mode" ] && [ $input = pieces.txt ] &&
      has "$(cat p1.out)" "8 references (3 distinct) in 1 input; 3 cut, 0 refused" "pieces: the joins and cuts"
    for j in 2 3 5 6; do
      "$IOR" scan $mode -j $j "$input" >pj.out 2>&1
      echo "exit $?" >>pj.out
      cmp -s p1.out pj.out && ok || bad "$input in $j pieces ${mode:-(lines)}: not one scanner's output: $(diff p1.out pj.out | head -5)"
    done
  done
done
rm -f pieces.txt dense.txt p1.out pj.out

usage_cases=("--ior --json" "--as pdf" "--bogus" "--jobs 0" "-j 100000" "--jobs x")
for args in "${usage_cases[@]}"; do
  # shellcheck disable=SC2086  # split on purpose
  out=$("$IOR" scan $args d/b.log 2>&1 >/dev/null)
  [ $? = 2 ] && ok || bad "usage '$args': not exit 2"
  [ "$(wc -l <<<"$out")" = 1 ] && ok || bad "usage '$args': not one line: $out"
done
"$IOR" scan >/dev/null 2>&1
[ $? = 2 ] && ok || bad "no FILE: not exit 2"
"$IOR" scan d/sub/a.log >/dev/full 2>err
[ $? = 1 ] && ok || bad "a failed write: not exit 1"
has "$(cat err)" "ior: standard output: error: cannot write: No space left on device" "a failed write"

echo "cli-scan: $pass passed, $fail failed"
[ "$fail" = 0 ]
