#!/usr/bin/env bash
# Records real GIOP traffic on 127.0.0.1 into a pcap file: omniNames, with
# nameclt binding, resolving and listing references over GIOP 1.2 and then
# resolving over GIOP 1.0; and an omniORB factory (tests/interop/
# omniorb-factory.cc, named by $OMNIORB_FACTORY) whose make() returns a
# reference, called over GIOP 1.2 and 1.0. Needs root (tcpdump on the
# loopback interface).
#   OMNIORB_FACTORY=build/tests/omniorb-factory record-capture.sh OUT.pcap
# Exit 3: tcpdump dropped packets, and the capture is not written.
# The scan tests keep one such capture as a fixture
# (tests/captures/omninames.pcap); this script remakes it.
set -euo pipefail
out=${1:?usage: record-capture.sh OUT.pcap}
# shellcheck source=loopback.sh
. "$(dirname "$0")/loopback.sh"
port=$(free_port)
mkdir "$tmp/names"
omniNames -start "$port" -logdir "$tmp/names" -errlog "$tmp/names/err.log" \
  -ORBendPoint "giop:tcp:127.0.0.1:$port" >"$tmp/names/out.log" 2>&1 &
pids+=($!)
wait_port "$port" || { echo "record-capture: omniNames did not start" >&2; exit 1; }
root=$(omninames_root "$tmp/names")
[ -n "$root" ] || { echo "record-capture: omniNames logged no root context" >&2; exit 1; }
factory_bin=${OMNIORB_FACTORY:?OMNIORB_FACTORY must name the omniorb-factory program}
fport=$(free_port)
"$factory_bin" serve -ORBendPoint "giop:tcp:127.0.0.1:$fport" >"$tmp/factory.out" 2>&1 &
pids+=($!)
wait_port "$fport" || { echo "record-capture: the factory did not start" >&2; exit 1; }
factory=$(sed -n 's/^factory //p' "$tmp/factory.out")
# A large buffer: a busy machine may leave tcpdump waiting for a while.
tcpdump -Z root --immediate-mode -i lo -U -s 0 -B 16384 -w "$tmp/cap.pcap" "tcp port $port or tcp port $fport" 2>"$tmp/tcpdump.log" &
dump=$!
pids+=($dump)
for _ in $(seq 100); do grep -q listening "$tmp/tcpdump.log" 2>/dev/null && break; sleep 0.05; done
export ORBInitRef=NameService=corbaloc:iiop:127.0.0.1:$port/NameService
nameclt bind_new_context apps >/dev/null
nameclt bind apps/root "$root" >/dev/null
nameclt resolve apps/root >/dev/null
nameclt list apps >/dev/null
nameclt -ORBmaxGIOPVersion 1.0 resolve apps/root >/dev/null
"$factory_bin" call "$factory" >/dev/null
"$factory_bin" call "$factory" -ORBmaxGIOPVersion 1.0 >/dev/null
sleep 0.3
kill -INT "$dump"
wait "$dump" 2>/dev/null || true
# Packets the kernel dropped are traffic missing from the capture: the
# caller records again (exit 3).
dropped=$(sed -n 's/^\([0-9]*\) packets dropped by kernel$/\1/p' "$tmp/tcpdump.log")
if [ "${dropped:-0}" != 0 ]; then
  echo "record-capture: tcpdump dropped $dropped packets" >&2
  exit 3
fi
cp "$tmp/cap.pcap" "$out"
# The servers are stopped on the way out, their statuses not ours.
set +e
