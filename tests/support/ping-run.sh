# Sourced by the ping tests: ping runs ior ping with its arguments and sets
# out (standard output and error together), rc and elapsed (milliseconds);
# within MS NAME checks that it took less than MS.
ping() {
  local t0
  t0=$(date +%s%N)
  out=$("$IOR" ping "$@" 2>&1)
  rc=$?
  elapsed=$((($(date +%s%N) - t0) / 1000000))
}
within() { [ "$elapsed" -lt "$1" ] && ok || bad "$2: took ${elapsed} ms, more than $1 ms"; }
