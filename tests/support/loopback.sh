# Sourced by the tests that run servers on 127.0.0.1: a temporary folder
# ($tmp) and the servers' process ids ($pids), both gone when the test
# ends; a free port, a wait until something accepts on one (at most
# 10 s), and omniNames started on a free port.
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {
  python3 - "$1" <<'PY'
import socket, sys, time
end = time.time() + 10
while time.time() < end:
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.05)
sys.exit(1)
PY
}
# omniNames on a free loopback port, logging into $tmp/names: its port in
# $names_port once it accepts; FALSE when it is not installed or does not
# start.
start_omninames() {
  command -v omniNames >/dev/null || return 1
  names_port=$(free_port)
  mkdir -p "$tmp/names"
  omniNames -start "$names_port" -logdir "$tmp/names" -errlog "$tmp/names/err.log" \
    -ORBendPoint "giop:tcp:127.0.0.1:$names_port" >"$tmp/names/out.log" 2>&1 &
  pids+=($!)
  wait_port "$names_port"
}
# The root context's reference that an omniNames started with its logs in
# folder $1 logs (the log may come a moment after the port opens); nothing
# after 10 s.
omninames_root() {
  local root
  for _ in $(seq 100); do
    root=$(grep -ho 'IOR:[0-9a-f]*' "$1"/*.log 2>/dev/null | head -1)
    [ -n "$root" ] && { echo "$root"; return; }
    sleep 0.1
  done
}
