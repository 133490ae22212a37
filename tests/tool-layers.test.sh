#!/usr/bin/env bash
# The tool's layers: each folder of tools/ior includes only its own headers
# and those of the layers it builds on, so that includes only go down; only
# the walk (wire/) and the network part (net/) reach the CDR cursor; and no
# file of the tool includes the module's internals other than through
# wire/cursor.h, or reads a wire constant of its own.
set -uo pipefail
: "${IOP_SOURCE_DIR:?}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
cd "$IOP_SOURCE_DIR/tools/ior" || exit 1

declare -A below=(
  [common]=""
  [wire]="common"
  [input]="common"
  [ref]="common wire input"
  [view]="common wire ref"
  [net]="common wire"
  [commands]="common wire input ref view net"
)
for layer in "${!below[@]}"; do
  allowed=" $layer ${below[$layer]} "
  for f in "$layer"/*; do
    while IFS= read -r inc; do
      top=${inc%%/*}
      # A table made at build time (orb-types.inc) has no folder.
      [ "$top" = "$inc" ] && { [[ "$inc" == *.inc ]] && ok || bad "$f includes $inc"; continue; }
      case "$top" in
        iop)
          case "$inc" in
            iop/iop-profiles.h) ok ;;
            iop/wire/cdr.h) [ "$f" = wire/cursor.h ] && ok || bad "$f includes the module's cursor directly" ;;
            *) bad "$f includes the module's internal $inc" ;;
          esac ;;
        platform) case "$inc" in platform/giop-buffers.h|platform/orb-core.h|platform/objref.h) ok ;; *) bad "$f: $inc" ;; esac ;;
        *)
          if [[ "$allowed" == *" $top "* ]]; then ok; else bad "$f ($layer) includes $inc, a layer above it or beside it"; fi
          if [ "$inc" = wire/cursor.h ] && [ "$layer" != wire ] && [ "$layer" != net ]; then
            bad "$f reads CDR itself: only wire/ and net/ use the cursor"
          fi ;;
      esac
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$f")
  done
done
# main.cc sits on the commands (and reports through common/).
grep -h '^#include "' main.cc | grep -qvE '"(commands|common)/' && bad "main.cc includes past the commands" || ok

# The wire constants stand in one place each (wire/tags.h, wire/names.cc).
hits=$(grep -rlnE '= *(0|2|3|33|8)u?; *$' --include=*.cc --include=*.h . | xargs grep -lE 'kTag[A-Za-z]+ *=|kStandardSsl[A-Za-z]* *=' 2>/dev/null | grep -v '^./wire/tags.h$')
[ -z "$hits" ] && ok || bad "wire constants defined outside wire/tags.h: $hits"

echo "tool-layers: $pass passed, $fail failed"
[ "$fail" = 0 ]
