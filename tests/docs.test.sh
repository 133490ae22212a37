#!/usr/bin/env bash
# The library's reference: Doxygen finds nothing to warn about in the
# public header, the overview and the examples; an exported function left
# undocumented fails it, naming the function; cmake --install puts the
# pages under share/doc.
set -euo pipefail
: "${IOP_DOXYFILE:?}" "${IOP_SOURCE_DIR:?}" "${IOR:?}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"

# Doxygen's configuration, with the output (and, given, the header) elsewhere.
doxygen_with() {
  { cat "$IOP_DOXYFILE"; echo "OUTPUT_DIRECTORY = $1"; [ -z "${2:-}" ] || echo "INPUT = $2"; } | doxygen - 2>&1
}

if out=$(doxygen_with "$tmp/clean"); then
  [ -z "$out" ] && ok || bad "doxygen warned: $out"
else
  bad "doxygen failed: $out"
fi
for page in index.html iop-profiles_8h.html read-ior_8c-example.html describe_8c-example.html; do
  [ -f "$tmp/clean/html/$page" ] && ok || bad "no $page"
done

header=$tmp/iop/iop-profiles.h
mkdir -p "$(dirname "$header")"
sed 's/^G_END_DECLS$/void IOP_profile_forgotten (GSList *profiles);\nG_END_DECLS/' \
  "$IOP_SOURCE_DIR/include/iop/iop-profiles.h" >"$header"
if out=$(doxygen_with "$tmp/undocumented" "$header"); then
  bad "an undocumented function passed"
else
  has "$out" "Member IOP_profile_forgotten(GSList *profiles) (function) of file iop-profiles.h is not documented." "undocumented"
fi

cmake --install "$(dirname "$IOR")" --component docs --prefix "$tmp/prefix" >/dev/null
[ -f "$tmp/prefix/share/doc/iop-profiles/html/index.html" ] && ok || bad "cmake --install: no share/doc/iop-profiles/html"

echo "docs: $pass passed, $fail failed"
[ "$fail" = 0 ]
