#!/usr/bin/env bash
# Writes the manual page ior(1) (to the file $2) from the tool's own help texts:
# 'ior --help' for the list of commands, the exit status and the examples,
# each command's --help, word for word, for its section, and 'ior help
# TOPIC' for the inputs and the JSON. The page cannot then say anything the
# help does not; only SEE ALSO is its own.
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
# A paragraph of 'ior --help': from the line that starts with $1 to the
# next blank line.
paragraph() { "$ior" --help | sed -n "/^$1/,/^\$/p" | sed '/^$/d'; }
section() {
  echo ".SH \"$1\""
  echo ".nf"
  verbatim
  echo ".fi"
}

cat <<ROFF
.TH IOR 1 "" "ior $version" "User Commands"
.SH NAME
ior \\- decode, build and compare stringified object references
.SH SYNOPSIS
.B ior
.I COMMAND
[\\fIOPTION\\fR...] [\\fIINPUT\\fR...]
.br
.B ior help
.RI [ COMMAND | TOPIC ]
.br
.B ior
.BR \\-\\-help " | " \\-\\-version
ROFF
{ paragraph Commands:; echo; paragraph Topics; } | section DESCRIPTION
echo ".SH COMMANDS"
for c in $commands; do
  echo ".SS \"ior $c\""
  echo ".nf"
  "$ior" "$c" --help | verbatim
  echo ".fi"
done
"$ior" help inputs | section INPUTS
"$ior" help json | section JSON
paragraph "Exit status:" | sed '1s/^Exit status: //' | section "EXIT STATUS"
paragraph Examples: | sed 1d | section EXAMPLES
cat <<'ROFF'
.SH "SEE ALSO"
.BR catior (1),
.BR genior (1),
.BR convertior (1),
.BR nameclt (1),
.BR omniNames (8)
ROFF
mv "$2.new" "$2"
