# Sourced by the command-line test scripts: counts passed and failed
# checks. ok and bad count one check; has checks that $1 holds the text $2
# ($3 names the check).
pass=0 fail=0
ok() { pass=$((pass + 1)); }
bad() { fail=$((fail + 1)); echo "FAIL: $*"; }
has() { grep -qF -- "$2" <<<"$1" && ok || bad "$3: no '$2' in: $1"; }
