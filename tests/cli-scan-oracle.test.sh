#!/usr/bin/env bash
# ior scan against Wireshark's dissector as an oracle: every reference
# tshark decodes in the fixture captures (real omniNames and omniORB
# traffic recorded by tests/support/record-capture.sh, and crafted
# traffic) is found with
# the same frame, type id, hosts and ports and number of profiles; and the
# references tshark leaves as stub data (an operation it has no IDL for)
# are found too.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! command -v tshark >/dev/null; then
  bad "tshark is not installed (scripts/setup installs it)"
  echo "cli-scan-oracle: $pass passed, $fail failed"
  exit 1
fi
python3 "$IOP_SOURCE_DIR/tests/support/make-captures.py" "$IOP_SOURCE_DIR/examples" "$tmp" || bad "make-captures.py failed"

# "FRAME TYPE_ID HOST:PORT,... PROFILES" for each reference, by each side.
by_tshark() {
  tshark -r "$1" -Y 'giop.iiop.host' -T fields -E separator=' ' -E occurrence=a -E aggregator=, \
    -e frame.number -e giop.typeid -e giop.iiop.host -e giop.iiop.port -e giop.iiop_vmaj 2>/dev/null |
    python3 -c '
import sys
for line in sys.stdin:
    frame, ids, hosts, ports, versions = line.split()
    # tshark names the type ids of _is_a arguments too: the last one is the reference'"'"'s.
    addrs = ",".join(h + ":" + p for h, p in zip(hosts.split(","), ports.split(",")))
    print(frame, ids.split(",")[-1], addrs, len(versions.split(",")))'
}
by_scan() {
  "$IOR" scan --json "$1" 2>/dev/null | python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    addrs = ",".join("%s:%d" % (p["host"], p["port"]) for p in r["profiles"] if "host" in p and "port" in p)
    print(r["frame"], r["type_id"], addrs, len(r["profiles"]))'
}

caps=("$IOP_SOURCE_DIR/tests/captures/omninames.pcap" "$tmp/basic.pcap" "$tmp/forward.pcap"
  "$tmp/fragments.pcap" "$tmp/ipv6-vlan.pcap" "$tmp/two-interfaces.pcapng")
# A capture recorded now, where this test may capture (as root, with
# tcpdump): the same traffic, fresh.
if [ "$(id -u)" = 0 ] && command -v tcpdump >/dev/null && [ -n "${OMNIORB_FACTORY:-}" ]; then
  # A recording that lost packets (a busy machine) is made again.
  for _ in 1 2 3; do
    bash "$IOP_SOURCE_DIR/tests/support/record-capture.sh" "$tmp/fresh.pcap" 2>"$tmp/record.log"
    recorded=$?
    [ $recorded = 3 ] || break
  done
  if [ $recorded = 0 ]; then
    caps+=("$tmp/fresh.pcap")
    [ "$(by_scan "$tmp/fresh.pcap" | wc -l)" = 8 ] && ok || bad "fresh.pcap: not eight references: $(by_scan "$tmp/fresh.pcap")"
  else
    bad "record-capture.sh failed: $(cat "$tmp/record.log")"
  fi
fi
for cap in "${caps[@]}"; do
  name=$(basename "$cap")
  by_tshark "$cap" | sort -u >"$tmp/tshark"
  by_scan "$cap" | sort -u >"$tmp/scan"
  [ -s "$tmp/scan" ] && ok || bad "$name: ior scan found nothing"
  missing=$(comm -23 "$tmp/tshark" "$tmp/scan")
  [ -z "$missing" ] && ok || bad "$name: decoded by tshark, not found by ior scan: $missing (scan: $(cat "$tmp/scan"))"
  echo "$name: tshark decodes $(wc -l <"$tmp/tshark"), ior scan finds $(wc -l <"$tmp/scan")"
done

# The real capture: tshark decodes the naming service's six references;
# the two that the factory's make() returns (GIOP 1.2 and 1.0) it leaves
# as stub data, and ior scan finds them.
real=$IOP_SOURCE_DIR/tests/captures/omninames.pcap
[ "$(by_tshark "$real" | wc -l)" = 6 ] && ok || bad "omninames.pcap: tshark no longer decodes six references"
by_tshark "$real" | grep -q 'IDL:Thing:1.0' && bad "tshark decodes make()'s reply: no stub-data case" || ok
[ "$(by_scan "$real" | grep -c ' IDL:Thing:1.0 127.0.0.1:[0-9]* 1$')" = 2 ] && ok || bad "omninames.pcap: make()'s references not found: $(by_scan "$real")"
out=$("$IOR" scan "$real" 2>&1)
has "$out" "GIOP 1.2 Reply id 4 (make) NO_EXCEPTION, body+0" "make() over GIOP 1.2"
has "$out" "GIOP 1.0 Reply id 4 (make) NO_EXCEPTION, body+0" "make() over GIOP 1.0"
# Stub data: tshark knows no IDL for get_ref, and decodes no reference in
# its reply (frame 4); ior scan finds it.
by_tshark "$tmp/basic.pcap" | grep -q '^4 ' && bad "tshark decodes the get_ref reply: no stub-data case" || ok
by_scan "$tmp/basic.pcap" | grep -q '^4 IDL:Echo:1.0 orb.example:2809 1$' && ok || bad "basic.pcap: the stub-data reference is not found"

echo "cli-scan-oracle: $pass passed, $fail failed"
[ "$fail" = 0 ]
