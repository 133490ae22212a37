#!/usr/bin/env bash
# Writes the manual page ior(1) (to the file $2) from the tool's own help texts:
# 'ior --help' for the synopsis and the list of commands, and each
# command's --help, word for word, for its section. The page cannot then
# say anything the help does not.
set -euo pipefail
ior=$1
# Into a file beside it first: a failed run leaves no page that looks made.
exec >"$2.new"
# ASCII help: the page is the same whatever locale builds it.
export LC_ALL=C
version=$("$ior" --version | cut -d' ' -f2)
# Verbatim text as roff: backslashes and leading dots or quotes escaped,
# and '-' kept the ASCII minus that options are typed with.
verbatim() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }
commands=$("$ior" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]*\) .*/\1/p')

cat <<ROFF
.TH IOR 1 "" "ior $version" "User Commands"
.SH NAME
ior \\- decode, build and compare stringified object references
.SH SYNOPSIS
.B ior
.I COMMAND
[\\fIOPTION\\fR...] [\\fIINPUT\\fR...]
.br
.B ior
.BR \\-\\-help " | " \\-\\-version
.SH DESCRIPTION
.nf
ROFF
"$ior" --help | sed '1,/^$/d' | verbatim
echo ".fi"
echo ".SH COMMANDS"
for c in $commands; do
  echo ".SS \"ior $c\""
  echo ".nf"
  "$ior" "$c" --help | verbatim
  echo ".fi"
done
cat <<'ROFF'
.SH "EXIT STATUS"
0 success, 1 a bad input (or, for ping, an object that does not answer), 2 a
mistake in the command line, 3 warnings under check \-\-strict; each command's
section says what it means there.
ROFF
mv "$2.new" "$2"
