#!/usr/bin/env bash
# START_TLS on talvor-host's plain port, checked from both sides: s3270 (an emulator written
# elsewhere) upgrades and verifies the certificate with -cafile; talvor upgrades with the
# checks of direct TLS, refuses a wrong name, stays plain with starttls=no, fails with
# starttls=require where the host offers nothing, and gives up within the connect time-out on
# a host whose handshake never comes.
#
#   starttls.sh TALVOR TALVOR_HOST
set -euo pipefail

talvor=$1 host_program=$2
. "$(dirname "$0")/common.sh"

# A certificate for 127.0.0.1 made for this run only.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

start_host offering --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" --starttls
start_host plain

# s3270 takes the offer and verifies the certificate.
answer=$(printf 'Connect(127.0.0.1:%s)\nWait(30,InputField)\nAscii(0,0,80)\nQuery(Tls)\nQuit()\n' \
  "$port_offering" | timeout 60 s3270 -cafile "$work/cert.pem" 2>&1) || fail "s3270: $answer"
grep -q "TALVOR DEMONSTRATION HOST" <<<"$answer" || fail "s3270 saw no logon panel: $answer"
grep -q "data: secure host-verified" <<<"$answer" || fail "s3270 is not on verified TLS: $answer"
grep -q "TLS started (START_TLS)" "$work/offering.log" || fail "the host did not start TLS"

cat >"$work/sessions.conf" <<CONF
A UPGRADE tn3270://127.0.0.1:$port_offering cafile=$work/cert.pem trace=$work/a.trc
B WRONG   tn3270://127.0.0.1:$port_offering cafile=$work/cert.pem accept-hostname=mvs.example
C CLEAR   tn3270://127.0.0.1:$port_offering starttls=no
D REQUIRE tn3270://127.0.0.1:$port_plain starttls=require
CONF
logs_on A
grep -q "TLS started (START_TLS)" "$work/a.trc" || fail "the trace shows no START_TLS: $(cat "$work/a.trc")"
fails B "the connection ended before the host's first screen: START_TLS: TLS with 127.0.0.1: certificate not accepted"
logs_on C
grep -q "START_TLS declined" "$work/offering.log" || fail "starttls=no did not decline"
fails D "the connection ended before the host's first screen: the host did not offer START_TLS (starttls=require)"

# A host that offers START_TLS, says FOLLOWS and then never completes the handshake.
mkfifo "$work/stall.port"
python3 - >"$work/stall.port" 2>"$work/stall.log" <<'PY' &
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(4)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    c.sendall(b"\xff\xfd\x2e")
    c.recv(100)
    c.sendall(b"\xff\xfa\x2e\x01\xff\xf0")
    time.sleep(60)
PY
pids+=($!)
read -r -t 30 stall_port <"$work/stall.port" || fail "the stalling host did not start"
echo "E STALL tn3270://127.0.0.1:$stall_port timeout=2" >>"$work/sessions.conf"
# Whichever ends first, the handshake or the wait for the first screen, says so.
fails E "the connection ended before the host's first screen: START_TLS: TLS with 127.0.0.1: " \
  "no TN3270 session within 2 s"
echo "all START_TLS cases passed"
