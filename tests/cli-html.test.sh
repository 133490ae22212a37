#!/usr/bin/env bash
# ior explain --html in a real browser: the page for several references
# (two of several profiles, one long enough that the grid draws only the
# rows in view, a damaged one, two whose type id, host and key try to
# inject markup) opened from a file in the system's headless Chromium by
# tests/browser/explain-html.py (over the browser's DevTools pipe, with
# nothing but Python's own library), held to `ior explain`'s text of the
# same inputs. The screenshot stays in the build folder.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
ex=$IOP_SOURCE_DIR/examples
src=$IOP_SOURCE_DIR/tests/browser
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
browser_dir=${IOR_BROWSER_DIR:-$tmp/browser}
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

command -v python3 >/dev/null || { echo "cli-html: python3 missing (scripts/setup installs it)"; exit 1; }
if [ -z "${IOR_CHROMIUM:-}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  echo "cli-html: chromium missing (scripts/setup installs it; or set IOR_CHROMIUM)"
  exit 1
fi
mkdir -p "$browser_dir"

# --- fixtures
valid=$(tr -d '\n' <"$ex/omniorb-echo.ior")
echo "${valid:0:120}" >"$tmp/damaged.ior"
hostile_type='</script><img src=x onerror=alert(1)>'
"$IOR" encode --type-id "$hostile_type" --key-text '<!--</script><script>alert(2)</script>' \
  --server 'IPv4,"><img src=x onerror=alert(3)>,2809' >"$tmp/crafted.ior" || bad "encode of the crafted reference"
# 200 IIOP profiles with two components each: about 20,000 octets.
python3 - 200 >"$tmp/long.ior" <<'PY'
import struct, sys
def al(b, k): return b + b"\0" * (-len(b) % k)
def string(b, s):
    s = s.encode() + b"\0"
    return al(b, 4) + struct.pack("<I", len(s)) + s
out = string(b"\x01", "IDL:Long:1.0")
n = int(sys.argv[1])
out = al(out, 4) + struct.pack("<I", n)
for i in range(n):
    p = string(b"\x01\x01\x02", "host%d.example.org" % i)
    p = al(p, 2) + struct.pack("<H", 2000 + i)
    p = al(p, 4) + struct.pack("<I", 4) + b"long" + struct.pack("<I", 2)
    for tag, data in ((0, b"\x01\0\0\0" + struct.pack("<I", 0x41545400)),
                      (1, b"\x01\0\0\0" + struct.pack("<IIII", 0x00010001, 0, 0x00010109, 0))):
        p = al(p, 4) + struct.pack("<II", tag, len(data)) + data
    out = al(out, 4) + struct.pack("<II", 0, len(p)) + p
print("IOR:" + out.hex())
PY
inputs=("$ex/combat-two-addresses.ior" "$ex/module-echo.ior" "$tmp/damaged.ior" "$ex/hostile.ior" "$tmp/crafted.ior" "$tmp/long.ior")

# --- the page, and the text it is held to
"$IOR" explain --html -o "$tmp/page.html" "${inputs[@]}" 2>"$tmp/html.err"
rc=$?
[ $rc = 1 ] && ok || bad "a damaged input exits 1, not $rc"
"$IOR" explain "${inputs[@]}" >"$tmp/explain.txt" 2>"$tmp/explain.err"
cmp -s "$tmp/html.err" "$tmp/explain.err" && ok || bad "the page's diagnostics differ from the text's: $(cat "$tmp/html.err")"
# The only markup is the page's own: one data block per input, one script.
page=$(cat "$tmp/page.html")
[ "$(grep -o '<script' <<<"$page" | wc -l)" = $((${#inputs[@]} + 1)) ] && ok || bad "script tags in the page: $(grep -o '<script[^>]*>' <<<"$page" | sort | uniq -c)"
[ "$(grep -o '</script>' <<<"$page" | wc -l)" = $((${#inputs[@]} + 1)) ] && ok || bad "a data block closed early"
grep -qE '<img|<!--|https?:' <<<"$page" && bad "markup or an address in the page" || ok

# The browser's profile and log in a fresh folder of this test's; the
# script's own tally is added to this test's.
browser() {
  TMPDIR=$tmp python3 "$src/explain-html.py" "$@" >"$tmp/browser.out" 2>&1
  cat "$tmp/browser.out"
  local tally
  tally=$(sed -n 's/^explain-html: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$tmp/browser.out")
  if [ -n "$tally" ]; then
    pass=$((pass + ${tally% *})) fail=$((fail + ${tally#* }))
  else
    bad "the browser test ($1) ended without its tally"
  fi
}
IOR_HOSTILE_TEXT="$hostile_type" browser "$tmp/page.html" "$tmp/explain.txt" "$tmp/explain.err" "$browser_dir/explain-html.png"
[ -s "$browser_dir/explain-html.png" ] && ok || bad "no screenshot"

# --- a page of many references opens at once and draws what is seen
for i in $(seq 300); do cat "$ex/module-echo.ior"; done >"$tmp/many.ior"
"$IOR" explain --html -o "$tmp/many.html" "$tmp/many.ior" && ok || bad "the page of 300 references"
browser --many "$tmp/many.html" 300

# --- one page on standard output; -o for the text too; a file that cannot be written
out=$("$IOR" explain --html <"$ex/omniorb-echo.ior")
[ $? = 0 ] && ok || bad "--html from standard input"
has "$out" '<!DOCTYPE html>' stdin
has "$out" '"label":"stdin:1"' stdin
"$IOR" explain -o "$tmp/echo.txt" "$ex/omniorb-echo.ior" && cmp -s "$tmp/echo.txt" <("$IOR" explain "$ex/omniorb-echo.ior") && ok || bad "-o with the text"
err=$("$IOR" explain --html -o "$tmp/none/page.html" "$ex/omniorb-echo.ior" 2>&1)
[ $? = 2 ] && ok || bad "an unwritable -o is usage"
has "$err" "cannot write $tmp/none/page.html: No such file or directory" unwritable

echo "cli-html: $pass passed, $fail failed"
[ "$fail" = 0 ]
