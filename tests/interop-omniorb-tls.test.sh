#!/usr/bin/env bash
# ior ping over TLS against omniORB's SSL transport: the tests' own
# omniorb-ssl-server on giop:ssl (and on giop:tcp beside it) on 127.0.0.1,
# with an authority and certificates made here by openssl in the temporary
# folder, which goes away with the keys when the test ends: a good
# certificate, an expired one, one for another name, one from an
# authority not given to --cafile, and a server that wants a client
# certificate, tried with and without --cert and --key.
set -uo pipefail
: "${IOR:?}" "${IOP_SOURCE_DIR:?}" "${OMNIORB_SSL_SERVER:?omniorb-ssl-server was not built (libomniorb4-dev)}"
# shellcheck source=support/cli-tally.sh
. "$(dirname "$0")/support/cli-tally.sh"
# shellcheck source=support/loopback.sh
. "$(dirname "$0")/support/loopback.sh"

run() {
  out=$("$IOR" "$@" 2>&1)
  rc=$?
}

# --- the authorities and certificates, signed by `openssl ca` so that the
# dates can be set (the expired one lies in 2020)
pki=$tmp/pki
mkdir -p "$pki/db"
: >"$pki/db/index"
cat >"$pki/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $pki/db/index
new_certs_dir = $pki/db
serial = $pki/db/serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
CNF
echo 01 >"$pki/db/serial"
authority() { openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/$1.key" -out "$pki/$1.pem" -days 30 -subj "/CN=$2" 2>/dev/null; }
# leaf NAME CA CN SAN [openssl ca date options]: NAME.key, NAME.pem, and
# NAME.both (key and certificate, as omniORB reads its key file).
leaf() {
  local name=$1 ca=$2 cn=$3 san=$4
  shift 4
  openssl req -newkey rsa:2048 -nodes -keyout "$pki/$name.key" -out "$pki/$name.csr" -subj "/CN=$cn" \
    -addext "subjectAltName=$san" 2>/dev/null &&
    openssl ca -batch -config "$pki/ca.cnf" -cert "$pki/$ca.pem" -keyfile "$pki/$ca.key" -in "$pki/$name.csr" \
      -out "$pki/$name.pem" -notext "$@" >/dev/null 2>&1 &&
    cat "$pki/$name.key" "$pki/$name.pem" >"$pki/$name.both"
}
authority ca "Test CA" && authority other-ca "Other CA" || bad "openssl made no authority"
leaf good ca localhost "DNS:localhost,IP:127.0.0.1" -days 30 || bad "good certificate"
leaf expired ca localhost "DNS:localhost,IP:127.0.0.1" -startdate 20200101000000Z -enddate 20200102000000Z ||
  bad "expired certificate"
leaf elsewhere ca other.example "DNS:other.example" -days 30 || bad "certificate for another name"
leaf stranger other-ca localhost "DNS:localhost,IP:127.0.0.1" -days 30 || bad "certificate of another authority"
leaf client ca "Test Client" "DNS:client.example" -days 30 || bad "client certificate"
leaf outsider other-ca "Outsider" "DNS:outsider.example" -days 30 || bad "client certificate of another authority"
# The client's key encrypted, its password in a file of its own.
printf 's3cret-Pa55\n' >"$pki/password"
openssl pkey -in "$pki/client.key" -aes256 -passout "file:$pki/password" -out "$pki/client-encrypted.key" ||
  bad "encrypted key"
printf 'not-it\n' >"$pki/wrong-password"

# server NAME KEY [ENDPOINT...]: starts the server with the key file
# KEY.both; its reference is then in $ref, its SSL port in $ssl_port.
servers=0
server() {
  local key=$1
  shift
  servers=$((servers + 1))
  local refs=$tmp/srv.$servers
  SSL_CA_FILE=$pki/ca.pem SSL_KEY_FILE=$pki/$key.both "$OMNIORB_SSL_SERVER" "$@" >"$refs" 2>"$refs.err" &
  pids+=($!)
  for _ in $(seq 200); do grep -q '^ready$' "$refs" && break; sleep 0.05; done
  ref=$(sed -n 's/^here //p' "$refs")
  ssl_port=$("$IOR" decode --json "$ref" | python3 -c '
import json, sys
for p in json.load(sys.stdin)["profiles"]:
    for c in p.get("components", []):
        if c.get("tag") == 20:
            print(c["port"])' 2>/dev/null | head -1)
  [ -n "$ref" ] && [ -n "$ssl_port" ] || bad "server $key did not start: $(cat "$refs.err")"
}

# --- a good certificate: the session, the chain, the verification
server good -ORBendPoint giop:ssl:127.0.0.1:0
good_ref=$ref good_port=$ssl_port
run ping --timeout 5 --cafile "$pki/ca.pem" "$good_ref"
[ $rc = 0 ] && ok || bad "good: exit $rc: $out"
for line in "127.0.0.1:$good_port over TLS from profiles[0].components[" ", handshake " "  certificate 0: CN=localhost" \
  "    issuer: CN=Test CA" "    names: DNS:localhost, IP:127.0.0.1" "    key: RSA 2048 bits" "  certificate 1: CN=Test CA" \
  "  verified: yes, against $pki/ca.pem" "  host name: 127.0.0.1 matches" \
  "object here (OBJECT_HERE) from 127.0.0.1:$good_port over TLS, GIOP 1.2, round trip"; do
  has "$out" "$line" good
done
grep -q 'TLSv1\.[23], TLS_' <<<"$out" && ok || bad "good: no TLS version and cipher in: $out"
grep -q 'insecure' <<<"$out" && bad "good: insecure said of a verified session: $out" || ok

# The same as values.
run ping --timeout 5 --cafile "$pki/ca.pem" --json "$good_ref"
[ $rc = 0 ] && ok || bad "good --json: exit $rc: $out"
python3 - "$out" "$good_port" <<'PY' && ok || bad "good --json: $out"
import json, sys
r = json.loads(sys.argv[1])
a = r["addresses"][0]
s = a["tls_session"]
c = s["chain"][0]
assert r["answered"] and a["answered"] and a["tls"] and a["status"] == "OBJECT_HERE", a
assert a["address"] == "127.0.0.1:" + sys.argv[2] and isinstance(a["connect_us"], int), a
assert s["verified"] and s["host_matches"] and not s["insecure"] and s["version"].startswith("TLSv1."), s
assert c["subject"] == "CN=localhost" and c["issuer"] == "CN=Test CA", c
assert c["names"] == ["DNS:localhost", "IP:127.0.0.1"] and c["key_type"] == "RSA" and c["key_bits"] == 2048, c
assert c["not_before_s"] < c["not_after_s"] and isinstance(a["round_trip_us"], int), c
PY

# The SSL component in both layouts a writer gives it, to the same port.
key=$("$IOR" decode --json "$good_ref" | sed -n 's/.*"object_key":{"hex":"\([0-9a-f]*\)".*/\1/p' | head -1)
for layout in standard module; do
  made=$("$IOR" encode --key "$key" --ssl-layout "$layout" --server "IPv4,127.0.0.1,$good_port,ssl")
  run ping --timeout 5 --cafile "$pki/ca.pem" "$made"
  [ $rc = 0 ] && ok || bad "$layout layout: exit $rc: $out"
  has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$good_port over TLS" "$layout layout"
done

# A CSIv2 mechanism list's TLS address, the profile's port 0: its host and
# port are connected to over TLS.
cat >"$tmp/csi-ior.py" <<'PY'
import struct, sys
from giop_octets import pad, stringified
class W:
    """A little-endian encapsulation, aligned from its byte-order octet."""
    def __init__(self): self.b = bytearray(b"\x01")
    def align(self, n):
        while len(self.b) % n: self.b.append(0)
    def octet(self, v): self.b.append(v); return self
    def ushort(self, v): self.align(2); self.b += struct.pack("<H", v); return self
    def ulong(self, v): self.align(4); self.b += struct.pack("<I", v); return self
    def string(self, t): t = t.encode() + b"\0"; self.ulong(len(t)); self.b += t; return self
    def seq(self, o): self.ulong(len(o)); self.b += o; return self
host, port, key = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3])
tls = W().ushort(0x66).ushort(0x66).ulong(1).string(host).ushort(port)
mechs = W().octet(0).ulong(1).ushort(0x66).ulong(36).seq(tls.b)  # TAG_TLS_SEC_TRANS
mechs.ushort(0).ushort(0).ulong(0).ulong(0)                      # as_context
mechs.ushort(0).ushort(0).ulong(0).ulong(0).ulong(0)             # sas_context
body = W().octet(1).octet(2).string(host).ushort(0).seq(key).ulong(1).ulong(33).seq(mechs.b)
print(stringified("IDL:Here:1.0", [pad(struct.pack("<II", 0, len(body.b)) + bytes(body.b))]))
PY
csi_ref=$(PYTHONPATH=$IOP_SOURCE_DIR/tests/support python3 "$tmp/csi-ior.py" 127.0.0.1 "$good_port" "$key")
run ping --timeout 5 --cafile "$pki/ca.pem" "$csi_ref"
[ $rc = 0 ] && ok || bad "CSIv2 TLS address: exit $rc: $out"
has "$out" "127.0.0.1:$good_port over TLS from profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.addresses[0]: connect" \
  "CSIv2 TLS address"
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$good_port over TLS" "CSIv2 TLS address"

# The reference's only address is secure: --tls never leaves nothing.
run ping --timeout 5 --tls never "$good_ref"
[ $rc = 1 ] && ok || bad "--tls never: exit $rc: $out"
has "$out" "error: profiles[0] has only an SSL address (port 0 for plain TCP), which --tls never leaves out" "--tls never"
# The TLS port spoken to plainly.
run ping --timeout 5 --tls never "corbaloc:iiop:1.2@127.0.0.1:$good_port/here"
[ $rc = 1 ] && ok || bad "TLS port spoken plainly: exit $rc: $out"
# omniORB's server closes without a word (the hostile listeners of
# cli-ping-tls answer with an alert, which is named).
has "$out" "error: the server closed the connection without a reply (a port that speaks TLS closes so on plain GIOP)" \
  "TLS port spoken plainly"

# --- names: a secure object bound in omniNames is pinged over TLS,
# verified as ping verifies it
start_omninames || bad "omniNames did not start: $(cat "$tmp/names/err.log")"
ns="corbaloc:iiop:1.2@127.0.0.1:$names_port/NameService"
nameclt -ORBInitRef "NameService=$ns" bind secure "$good_ref" >/dev/null 2>&1 || bad "nameclt bind"
run names --timeout 5 --cafile "$pki/ca.pem" "$ns"
[ $rc = 0 ] && ok || bad "names over TLS: exit $rc: $out"
grep -E '^secure +object +here' <<<"$out" >/dev/null && ok || bad "names over TLS: $out"
run names --timeout 5 "$ns"
[ $rc = 1 ] && ok || bad "names, untrusted: exit $rc: $out"
has "$out" "TLS to 127.0.0.1 port $good_port: the certificate CN=Test CA is from an unknown authority" "names, untrusted"
# A secure reference named as the context: the naming calls go over TLS
# too (the object is no context: its answer, an exception, came back
# inside the session), and are verified as ping verifies.
run names --timeout 5 --cafile "$pki/ca.pem" "$good_ref"
[ $rc = 1 ] && ok || bad "names of a secure reference: exit $rc: $out"
has "$out" "error: the naming context: SYSTEM_EXCEPTION MARSHAL" "names of a secure reference"
run names --timeout 5 "$good_ref"
[ $rc = 1 ] && ok || bad "names of a secure reference, untrusted: exit $rc: $out"
has "$out" "error: the naming context: 127.0.0.1:$good_port: TLS to 127.0.0.1 port $good_port: the certificate CN=Test CA is from an unknown authority" \
  "names of a secure reference, untrusted"
run names --timeout 5 --tls never "$ns"
[ $rc = 1 ] && ok || bad "names --tls never: exit $rc: $out"
has "$out" "which --tls never leaves out" "names --tls never"

# --- verification failures: each named with its address, nothing sent;
# --insecure goes on and says so on every line
P="TLS to 127.0.0.1 port"
server expired -ORBendPoint giop:ssl:127.0.0.1:0
expired_ref=$ref expired_port=$ssl_port
server elsewhere -ORBendPoint giop:ssl:127.0.0.1:0
elsewhere_ref=$ref elsewhere_port=$ssl_port
server stranger -ORBendPoint giop:ssl:127.0.0.1:0
stranger_ref=$ref stranger_port=$ssl_port
# What, the reference, the error, the line of the report that says it.
cases=(
  "expired|$expired_ref|$P $expired_port: the certificate CN=localhost expired on 2020-01-02 00:00:00 UTC|  verified: no, "
  "another name|$elsewhere_ref|$P $elsewhere_port: the certificate is for DNS:other.example, not 127.0.0.1|  host name: the certificate is for"
  "unknown authority|$stranger_ref|$P $stranger_port: the certificate CN=localhost is from an unknown authority, CN=Other CA (not among those of $pki/ca.pem)|  verified: no, "
  "system store|$good_ref|$P $good_port: the certificate CN=Test CA is from an unknown authority, CN=Test CA, which signed itself (not among those of the system store)|  verified: no, "
)
for row in "${cases[@]}"; do
  IFS='|' read -r what r message line <<<"$row"
  cafile=(--cafile "$pki/ca.pem")
  [ "$what" = "system store" ] && cafile=()
  run ping --timeout 5 "${cafile[@]}" "$r"
  [ $rc = 1 ] && ok || bad "$what: exit $rc: $out"
  has "$out" "error: $message" "$what"
  grep -q 'OBJECT_HERE' <<<"$out" && bad "$what: a request went over an unverified session: $out" || ok
  # The chain is shown all the same.
  has "$out" "  certificate 0: CN=" "$what"
  has "$out" "$line" "$what"
  # --insecure: the object answers, and every line of the address says so.
  stdout=$("$IOR" ping --timeout 5 "${cafile[@]}" --insecure "$r" 2>/dev/null)
  [ $? = 0 ] && ok || bad "$what --insecure: $stdout"
  has "$stdout" "object here (OBJECT_HERE) from 127.0.0.1:" "$what --insecure"
  unmarked=$(grep -vF '[insecure: not verified]' <<<"$stdout")
  [ -z "$unmarked" ] && ok || bad "$what --insecure: lines that do not say so: $unmarked"
done

# --- a server on giop:tcp and giop:ssl: the plain address comes first on
# the wire; --tls only takes the secure one
server good -ORBendPoint giop:tcp:127.0.0.1:0 -ORBendPoint giop:ssl:127.0.0.1:0
both_ref=$ref both_ssl=$ssl_port
run ping --timeout 5 --cafile "$pki/ca.pem" "$both_ref"
[ $rc = 0 ] && ok || bad "tcp and ssl: exit $rc: $out"
grep -q 'object here (OBJECT_HERE) from 127.0.0.1:[0-9]*, GIOP 1.2' <<<"$out" && ok || bad "tcp and ssl, auto: $out"
run ping --timeout 5 --cafile "$pki/ca.pem" --tls only "$both_ref"
[ $rc = 0 ] && ok || bad "tcp and ssl, only: exit $rc: $out"
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$both_ssl over TLS" "tcp and ssl, only"
# The plain port named as the SSL port.
plain_port=$("$IOR" decode --json "$both_ref" | python3 -c 'import json, sys; print(json.load(sys.stdin)["profiles"][0]["port"])')
made=$("$IOR" encode --key "$key" --ssl-layout standard --server "IPv4,127.0.0.1,$plain_port,ssl")
run ping --timeout 5 --cafile "$pki/ca.pem" "$made"
[ $rc = 1 ] && ok || bad "plain port as TLS: exit $rc: $out"
has "$out" "error: $P $plain_port: " "plain port as TLS"
grep -qE "answered in plain GIOP, not TLS|closed the connection without answering the ClientHello" <<<"$out" && ok ||
  bad "plain port as TLS: $out"

# --- a server that wants a client certificate
SSL_WANT_CLIENT=1 server good -ORBendPoint giop:ssl:127.0.0.1:0
picky_ref=$ref picky_port=$ssl_port
unset SSL_WANT_CLIENT
run ping --timeout 5 --cafile "$pki/ca.pem" "$picky_ref"
[ $rc = 1 ] && ok || bad "no client certificate: exit $rc: $out"
has "$out" "error: $P $picky_port: the server wants a client certificate and none was given (--cert, --key)" \
  "no client certificate"
run ping --timeout 5 --cafile "$pki/ca.pem" --cert "$pki/client.pem" --key "$pki/client.key" "$picky_ref"
[ $rc = 0 ] && ok || bad "client certificate: exit $rc: $out"
has "$out" "  client certificate: asked for, sent" "client certificate"
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$picky_port over TLS" "client certificate"
run ping --timeout 5 --cafile "$pki/ca.pem" --cert "$pki/outsider.pem" --key "$pki/outsider.key" "$picky_ref"
[ $rc = 1 ] && ok || bad "client certificate of another authority: exit $rc: $out"
has "$out" "error: $P $picky_port: the server refused the handshake with the alert" "client certificate of another authority"
has "$out" "(the client certificate given may be the cause)" "client certificate of another authority"

# An encrypted key: its password from a file, never shown; a wrong one,
# or none and no terminal to ask on, said before anything is connected.
run ping --timeout 5 --cafile "$pki/ca.pem" --cert "$pki/client.pem" --key "$pki/client-encrypted.key" \
  --key-password-file "$pki/password" "$picky_ref"
[ $rc = 0 ] && ok || bad "encrypted key: exit $rc: $out"
grep -q 's3cret' <<<"$out" && bad "encrypted key: the password was shown: $out" || ok
# The first line is the password, whatever ends it.
printf 's3cret-Pa55\r\nnot this line\n' >"$pki/password-crlf"
run ping --timeout 5 --cafile "$pki/ca.pem" --cert "$pki/client.pem" --key "$pki/client-encrypted.key" \
  --key-password-file "$pki/password-crlf" "$picky_ref"
[ $rc = 0 ] && ok || bad "password ending in CR LF: exit $rc: $out"
run ping --timeout 5 --cert "$pki/client.pem" --key "$pki/client-encrypted.key" \
  --key-password-file "$pki/wrong-password" "$picky_ref"
[ $rc = 1 ] && ok || bad "wrong password: exit $rc: $out"
has "$out" "ior: --key $pki/client-encrypted.key: the password does not open it" "wrong password"
out=$(setsid "$IOR" ping --timeout 5 --cert "$pki/client.pem" --key "$pki/client-encrypted.key" "$picky_ref" 2>&1 </dev/null)
rc=$?
[ $rc = 1 ] && ok || bad "no terminal: exit $rc: $out"
has "$out" "is encrypted and there is no terminal to ask its password on: give --key-password-file" "no terminal"
# On a terminal (a pseudo-terminal the test opens), the password is asked
# for and not echoed.
cat >"$tmp/on-terminal.py" <<'PY'
import os, pty, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
out, end = b"", time.time() + 10
def read_some():
    global out
    try:
        out += os.read(fd, 4096)
    except OSError:
        return False
    return True
while b"Password for " not in out and time.time() < end and read_some():
    pass
os.write(fd, open(os.environ["PASSWORD_FILE"], "rb").read())
while time.time() < end and read_some():
    pass
_, status = os.waitpid(pid, 0)
sys.stdout.write(out.decode(errors="replace"))
sys.exit(os.waitstatus_to_exitcode(status))
PY
out=$(PASSWORD_FILE=$pki/password python3 "$tmp/on-terminal.py" "$IOR" ping --timeout 5 --cafile "$pki/ca.pem" \
  --cert "$pki/client.pem" --key "$pki/client-encrypted.key" "$picky_ref" 2>&1)
rc=$?
[ $rc = 0 ] && ok || bad "password on a terminal: exit $rc: $out"
has "$out" "Password for $pki/client-encrypted.key: " "password on a terminal"
has "$out" "object here (OBJECT_HERE) from 127.0.0.1:$picky_port over TLS" "password on a terminal"
grep -q 's3cret' <<<"$out" && bad "password on a terminal: echoed: $out" || ok

# The key of another certificate.
run ping --timeout 5 --cert "$pki/client.pem" --key "$pki/outsider.key" "$picky_ref"
[ $rc = 1 ] && ok || bad "mismatched key: exit $rc: $out"
has "$out" "ior: --key $pki/outsider.key is not the key of the certificate in --cert $pki/client.pem" "mismatched key"

echo "interop-omniorb-tls: $pass passed, $fail failed"
[ "$fail" = 0 ]
