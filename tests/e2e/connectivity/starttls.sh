#!/usr/bin/env bash
# START_TLS on talvor-host's plain port, checked from both sides: s3270 (an emulator written
# elsewhere) upgrades and verifies the certificate with -cafile; talvor upgrades with the
# checks of direct TLS, refuses a wrong name, stays plain with starttls=no, fails with
# starttls=require where the host offers nothing, gives up within the connect time-out on a
# host whose handshake never comes, and is not kept in the clear by a man in the middle.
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
fails D "the connection ended before the host's first screen: TLS was required (starttls=require) and not started: the host did not offer START_TLS"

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
# A man in the middle between talvor and the offering host: it passes the host's DO START_TLS
# on, keeps the client's WILL and FOLLOWS from the host, declines for the client (the host
# then goes on in the clear) and either answers the client DONT START_TLS or says nothing;
# from there it relays both ways.
mkfifo "$work/mitm.ports"
python3 - "$port_offering" >"$work/mitm.ports" 2>"$work/mitm.log" <<'PY' &
import socket, sys, threading
host_port = int(sys.argv[1])
def exactly(s, n):
    data = b""
    while len(data) < n:
        more = s.recv(n - len(data))
        if not more: raise EOFError
        data += more
    return data
def pipe(a, b):
    try:
        while True:
            data = a.recv(4096)
            if not data: break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try: s.shutdown(socket.SHUT_RDWR)
        except OSError: pass
def intercept(client, answer_dont):
    host = socket.create_connection(("127.0.0.1", host_port))
    client.sendall(exactly(host, 3))          # DO START_TLS
    taken = exactly(client, 9)                # WILL START_TLS, SB START_TLS FOLLOWS
    print("client took the offer: " + taken.hex(), file=sys.stderr, flush=True)
    if answer_dont: client.sendall(b"\xff\xfe\x2e")
    host.sendall(b"\xff\xfc\x2e")             # WONT START_TLS, as if from the client
    threading.Thread(target=pipe, args=(host, client), daemon=True).start()
    pipe(client, host)
def serve(listener, answer_dont):
    while True:
        c, _ = listener.accept()
        threading.Thread(target=intercept, args=(c, answer_dont), daemon=True).start()
listeners = []
for answer_dont in (True, False):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
    print(s.getsockname()[1], flush=True)
    listeners.append(threading.Thread(target=serve, args=(s, answer_dont), daemon=True))
for t in listeners: t.start()
for t in listeners: t.join()
PY
pids+=($!)
{ read -r -t 30 dont_port; read -r -t 30 silent_port; } <"$work/mitm.ports" ||
  fail "the man in the middle did not start"
cat >>"$work/sessions.conf" <<CONF
F REQDONT tn3270://127.0.0.1:$dont_port starttls=require
G REQSILT tn3270://127.0.0.1:$silent_port starttls=require
H YESDONT tn3270://127.0.0.1:$dont_port
I YESSILT tn3270://127.0.0.1:$silent_port
CONF
# starttls=require: nothing goes on in the clear; CONNECT_PS answers 9 and says why.
required="the connection ended before the host's first screen: TLS was required (starttls=require) and not started: the host"
fails F "$required withdrew its offer (DONT START_TLS)"
fails G "$required went on with DO TN3270E"
# starttls=yes: the session goes on, and says once that it is not secure (a second CONNECT_PS
# to it says nothing more); over TLS nothing is said.
not_secure="the session is not secure: the host offered START_TLS and went on in plain text without it"
for session in H I A; do
  printf -- '-A\r\n1 %s\r\n3 DEMO@TDEMO@E\r\n6 READY\r\n1 %s\r\n' "$session" "$session" >"$work/cmds.tal"
  out=$(TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/cmds.tal" 2>"$work/err.txt")
  err=$(cat "$work/err.txt")
  grep -q "EHLLAPI returned length data: 82" <<<"$out" || fail "session $session did not log on: $out $err"
  if [ "$session" = A ]; then
    [ -z "$err" ] || fail "session A over TLS said: $err"
  elif [ "$(grep -c "^HLLAPERR: session $session: $not_secure\$" <<<"$err")" != 1 ]; then
    fail "session $session did not say once that it is not secure: $err"
  fi
done
grep -q "client took the offer: fffb2efffa2e01fff0" "$work/mitm.log" ||
  fail "the client did not take the offer through the man in the middle"

echo "all START_TLS cases passed"
