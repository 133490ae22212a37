#!/usr/bin/env bash
# cmake --install puts the library, its headers, the tool, its manual page,
# its bash completion and iop-profiles.pc in place: a small C program builds
# against the installed copy alone, the page renders every command's help,
# and the completion completes commands, options and files.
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
export PKG_CONFIG_PATH=$(dirname "$(find "$tmp/prefix" -name iop-profiles.pc)")
# A sanitizer build's library needs the sanitizers' runtime at link time.
san=()
grep -q '^IOP_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && san=(-fsanitize=address,undefined)
# shellcheck disable=SC2046
cc "${san[@]}" -o "$tmp/nil" "$tmp/nil.c" $(pkg-config --cflags --libs iop-profiles)
[ "$("$tmp/nil")" = "nil::0" ]
[ "$(pkg-config --modversion iop-profiles)" = "$("$tmp/prefix/bin/ior" --version | cut -d' ' -f2)" ]

# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
pass=2
# --- the manual page: rendered, it holds every line of every command's
# help, as the help prints it in an ASCII locale.
page=$tmp/prefix/share/man/man1/ior.1.gz
[ -f "$page" ] && ok || bad "no $page"
if command -v man >/dev/null; then
  text=$(MANWIDTH=200 LC_ALL=C man -l "$page" 2>&1)
else
  text=$(gzip -dc "$page" | LC_ALL=C nroff -man -rLL=200n 2>&1)
fi
text=$(sed 's/.\x08//g' <<<"$text")
has "$text" "ior - decode, build and compare stringified object references" "man: name"
for cmd in $("$tmp/prefix/bin/ior" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]*\) .*/\1/p'); do
  missing=0
  while IFS= read -r line; do
    line=$(sed 's/^ *//; s/ *$//' <<<"$line")
    [ -z "$line" ] && continue
    grep -qF -- "$line" <<<"$text" || { missing=1; bad "man: ior $cmd: no '$line'"; break; }
  done < <(LC_ALL=C "$tmp/prefix/bin/ior" "$cmd" --help)
  [ $missing = 0 ] && ok
done

# The topics and the sections of the page's own.
for topic in inputs json; do
  missing=0
  while IFS= read -r line; do
    line=$(sed 's/^ *//; s/ *$//' <<<"$line")
    [ -z "$line" ] && continue
    grep -qF -- "$line" <<<"$text" || { missing=1; bad "man: ior help $topic: no '$line'"; break; }
  done < <(LC_ALL=C "$tmp/prefix/bin/ior" help "$topic")
  [ $missing = 0 ] && ok
done
for heading in INPUTS JSON "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -q "^$heading\$" <<<"$text" && ok || bad "man: no section $heading"
done
has "$text" "catior(1), genior(1), convertior(1), nameclt(1), omniNames(8)" "man: see also"

# --- the completion, as bash calls it: COMP_WORDS and COMP_CWORD in,
# COMPREPLY out.
completion=$tmp/prefix/share/bash-completion/completions/ior
[ -f "$completion" ] && ok || bad "no $completion"
mkdir "$tmp/files" && touch "$tmp/files/refs.ior" "$tmp/files/refs.txt"
complete_words() {
  PATH=$tmp/prefix/bin:$PATH bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _comp_cmd_ior; [ ${#COMPREPLY[@]} = 0 ] || printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort | tr '\n' ' '
}
completion_cases=(
  "a command|ior d|decode "
  "every command|ior |--help --version check compare corbaloc decode encode explain help local names ping resolve rewrite scan "
  "a command to help with|ior help ch|check "
  "a topic|ior help i|inputs "
  "an option|ior decode --j|--json "
  "options of the command|ior ping --t|--timeout --tls "
  "an option's words|ior ping --tls |auto never only "
  "common options|ior check --|--allow-local --help --json --quiet --strict --timeout --verbose "
  "an option's value|ior ping --timeout |"
  "a short option's value|ior names -j |"
  "values of their own|ior names --jobs ;ior names --max ;ior names --timeout ;ior scan --jobs ;ior scan -j |"
  "the SSL layouts|ior encode --ssl-layout |module standard "
  "an SSL layout|ior encode --ssl-layout s|standard "
  "an SSL layout after =|ior encode --ssl-layout=m|module "
  "a GIOP version|ior local --giop 1.|1.0 1.1 1.2 "
  "a value after =|ior ping --timeout=|"
  "files|ior decode $tmp/files/refs.|$tmp/files/refs.ior $tmp/files/refs.txt "
  "a TLS option's file|ior ping --cafile $tmp/files/refs.;ior names --key=$tmp/files/refs.|$tmp/files/refs.ior $tmp/files/refs.txt "
)
for c in "${completion_cases[@]}"; do
  IFS='|' read -r name all_words want <<<"$c"
  # Several command lines, one answer: split at ';'.
  IFS=';' read -ra lines <<<"$all_words"
  for words in "${lines[@]}"; do
    read -ra w <<<"$words"
    [[ $words == *" " ]] && w+=("")
    got=$(complete_words "${w[@]}")
    [ "$got" = "$want" ] && ok || bad "completion, $name ($words): '$got', not '$want'"
  done
done

echo "cli-install: $pass passed, $fail failed"
[ "$fail" = 0 ]
