#!/usr/bin/env bash
# cmake --install puts the library, its headers, the tool and iop-profiles.pc
# in place: a small C program builds against the installed copy alone.
set -euo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
build=$(dirname "$IOR")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
cat >"$tmp/nil.c" <<'C'
#include <stdio.h>
#include <iop/iop-profiles.h>
#include <platform/objref.h>

int main(void) {
  char *type_id = NULL;
  GSList *profiles = NULL;
  GError *error = NULL;
  if (!Brenk_string_to_object("IOR:00000000000000010000000000000000", &type_id, &profiles, &error)) return 1;
  printf("nil:%s:%u\n", type_id, g_slist_length(profiles));
  g_free(type_id);
  return 0;
}
C
export PKG_CONFIG_PATH=$tmp/prefix/lib/pkgconfig
# A sanitizer build's library needs the sanitizers' runtime at link time.
san=()
grep -q '^IOP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && san=(-fsanitize=address,undefined)
# shellcheck disable=SC2046
cc "${san[@]}" -o "$tmp/nil" "$tmp/nil.c" $(pkg-config --cflags --libs iop-profiles)
[ "$("$tmp/nil")" = "nil::0" ]
[ "$(pkg-config --modversion iop-profiles)" = "$("$tmp/prefix/bin/ior" --version | cut -d' ' -f2)" ]
echo "cli-install: 2 passed, 0 failed"
