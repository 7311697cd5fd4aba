#!/usr/bin/env bash
# talvor-host --record between clients and the demo host as the "real" host: s3270 walks a
# logon through it (a wrong password first), plain and TLS upstream; talvor records the same
# session itself with record= while going through the relay, and both files must agree.
#
#   record.sh TALVOR_HOST TALVOR
set -euo pipefail

host_program=$1 talvor=$2
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"
fail_shows=("*.log" "*.rec")
# Waits until the relay's log says the client's recording is complete.
recorded() {  # recorded LOG FILE
  for _ in $(seq 300); do
    grep -qF "; recording in $2" "$1" && return 0
    sleep 0.1
  done
  fail "the relay did not finish $2"
}

enter() { must "Enter()"; must "Wait(30,Unlock)"; must "Ascii()"; }
# s3270 logs on through the port with a wrong password, then the right one, and logs off.
walk() {  # walk PORT [PREFIX S3270 OPTIONS...]
  local port=$1 prefix=${2:-}
  shift $(($# > 1 ? 2 : 1))
  s3270_start -model 3279-2 "$@"
  must "Connect(${prefix}127.0.0.1:$port)"
  must "Wait(30,InputField)"
  must 'String("DEMO")'
  must "Tab()"
  must 'String("SECRET1")'
  enter
  shows "DEMO002E"
  must "Tab()"
  must "EraseEOF()"
  must 'String("DEMO")'
  enter
  shows "READY"
  must 'String("logoff")'
  enter
  shows "DEMO003I"
  must "Disconnect()"
  s3270_quit
}

secret_hex=E2C5C3D9C5E3F1  # SECRET1 in EBCDIC
start_host demo
start_host relay --record "$work/walk.rec" --upstream "tn3270://127.0.0.1:$port_demo"
walk "$port_relay"
recorded "$work/relay.log" "$work/walk.rec"
[ "$(stat -c %a "$work/walk.rec")" = 600 ] || fail "the recording's mode is $(stat -c %a "$work/walk.rec")"
head -1 "$work/walk.rec" | grep -qx "talvor-recording 1" || fail "the recording does not begin as one"
for want in "^terminal IBM-3278-2-E$" "^lu DEMOLU01$" "^tn3270e yes$" "^secrets masked$" \
  "^host-telnet \+0\.[0-9]{3} FFFD28$" "^client-telnet \+[0-9.]+ FFFB28$" \
  "^host \+[0-9.]+ \[0000010002\] F5C3" "^# EraseWrite .*'TALVOR'" \
  "^client \+[0-9.]+ \[000000000.\] 7D.* \*$" "^# Enter cursor\(9,[0-9]+\) SBA\(8,17\) 'DEMO'" \
  "'DEMO002E User id or password not valid\." "'DEMO003I DEMO logged off\.'"; do
  grep -qE "$want" "$work/walk.rec" || fail "the recording has no line matching $want"
done
grep -q "$secret_hex" "$work/walk.rec" && fail "the password typed shows in the recording"
grep -q "[0-9] hidden" "$work/walk.rec" && fail "the recording tells the password's length"
[ "$(grep -c '^client .* \*$' "$work/walk.rec")" = 2 ] || fail "both passwords should be marks"
grep -q "recording to $work/walk.rec" "$work/relay.log" || fail "the relay did not log the file"
[ "$(tail -1 "$work/walk.rec")" = "ended terminal" ] || fail "the recording does not say s3270 closed"

# A second client gets a file of its own; --record-secrets keeps what was typed.
walk "$port_relay"
recorded "$work/relay.log" "$work/walk-2.rec"
# A client that leaves before naming its terminal type leaves no file, and the log says why.
exec 5<>"/dev/tcp/127.0.0.1/$port_relay"
exec 5>&-
for _ in $(seq 300); do grep -q "no recording: " "$work/relay.log" && break; sleep 0.1; done
grep -qF "no recording: the terminal never named its type, $work/walk-3.rec removed" \
  "$work/relay.log" || fail "the relay did not say why there is no recording"
[ -e "$work/walk-3.rec" ] && fail "a client that never negotiated left a recording"
start_host secrets --record "$work/secrets.rec" --upstream "tn3270://127.0.0.1:$port_demo" \
  --record-secrets
walk "$port_secrets"
recorded "$work/secrets.log" "$work/secrets.rec"
grep -qx "secrets kept" "$work/secrets.rec" || fail "the header does not say secrets are kept"
grep -q "^client .*$secret_hex" "$work/secrets.rec" || fail "--record-secrets did not keep the password"

# TLS upstream: the demo host serves TLS with a certificate made for this run, the relay checks
# it against that certificate; without it, the check fails and the client is let go.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
start_host tlsdemo --tls-cert "$work/cert.pem" --tls-key "$work/key.pem"
start_host tls --record "$work/tls.rec" --upstream "tn3270s://127.0.0.1:$port_tlsdemo" \
  --upstream-cafile "$work/cert.pem"
walk "$port_tls"
recorded "$work/tls.log" "$work/tls.rec"
grep -q "'DEMO003I DEMO logged off\.'" "$work/tls.rec" || fail "the TLS session was not recorded"
# A host that offers START_TLS on its plain port: the relay refuses it for the client (which
# would take it), so that the session can be recorded, and says so.
start_host starttlsdemo --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" --starttls
start_host starttls --record "$work/starttls.rec" --upstream "tn3270://127.0.0.1:$port_starttlsdemo"
walk "$port_starttls" "" -cafile "$work/cert.pem"
recorded "$work/starttls.log" "$work/starttls.rec"
grep -q "offered START_TLS; refused" "$work/starttls.log" || fail "the relay did not say it refused START_TLS"
grep -q "'DEMO003I DEMO logged off\.'" "$work/starttls.rec" || fail "the session behind START_TLS was not recorded"
grep -q "FFFD2E" "$work/starttls.rec" && fail "the recording holds the START_TLS offer"

# The relay serves TLS to its clients as the demo host does.
start_host tlsclients --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" \
  --record "$work/tlsclients.rec" --upstream "tn3270://127.0.0.1:$port_demo"
walk "$port_tlsclients" L: -cafile "$work/cert.pem"
recorded "$work/tlsclients.log" "$work/tlsclients.rec"
grep -q "'DEMO003I DEMO logged off\.'" "$work/tlsclients.rec" || fail "the TLS client was not recorded"
start_host untrusted --record "$work/untrusted.rec" --upstream "tn3270s://127.0.0.1:$port_tlsdemo"
s3270_start -model 3279-2
act "Connect(127.0.0.1:$port_untrusted)" || true
act "Wait(10,InputField)" && fail "a host whose certificate fails the check was reached"
s3270_quit
for _ in $(seq 300); do grep -q "cannot reach the upstream host" "$work/untrusted.log" && break; sleep 0.1; done
grep -q "cannot reach the upstream host: .*certificate" "$work/untrusted.log" ||
  fail "the relay did not say why the host could not be reached"
[ -e "$work/untrusted.rec" ] && fail "a recording was made of a session that never was"

# talvor records its own session (record=) while it goes through the relay: the two files hold
# the same lines, times aside.
start_host both --record "$work/relayed.rec" --upstream "tn3270://127.0.0.1:$port_demo"
printf 'A RELAYED tn3270://127.0.0.1:%s record=%s\n' "$port_both" "$work/library.rec" \
  >"$work/sessions.conf"
printf -- '-A\r\n1 A\r\n3 DEMO@TSECRET1@E\r\n3 @T@FDEMO@E\r\n6 READY\r\n3 LISTCAT@E\r\n2 A\r\n' \
  >"$work/cmds.tal"
out=$(TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/cmds.tal" 2>"$work/talvor.log")
grep -q "EHLLAPI returned length data: 82" <<<"$out" || fail "talvor did not log on: $out"
recorded "$work/both.log" "$work/relayed.rec"
[ "$(stat -c %a "$work/library.rec")" = 600 ] || fail "record= made a file of mode $(stat -c %a "$work/library.rec")"
untimed() { sed -E 's/^([a-z-]+) \+[0-9]+\.[0-9]{3}/\1/' "$1"; }
diff <(untimed "$work/relayed.rec") <(untimed "$work/library.rec") >"$work/diff.log" ||
  fail "record= and the relay wrote different recordings"
grep -q "$secret_hex" "$work/library.rec" && fail "record= kept the password"
grep -q "'IN CATALOG: CATALOG.DEMO.USERCAT'" "$work/library.rec" || fail "record= missed LISTCAT"

# A session that asks for the LUs of a list connects again for the next when the host closes:
# each connection is recorded apart, and says who closed it.
printf 'A LUS tn3270://127.0.0.1:%s tn3270e=no lu=NOSUCH,DEMOLU01 record=%s\n' "$port_demo" \
  "$work/lus.rec" >"$work/sessions.conf"
printf -- '-A\r\n1 A\r\n2 A\r\n' >"$work/cmds.tal"
out=$(TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/cmds.tal" 2>"$work/talvor.log")
grep -q "^terminal IBM-3279-2-E$" "$work/lus.rec" || fail "the refused connection was not recorded"
grep -q "^host " "$work/lus.rec" && fail "the refused connection's file holds the next one's"
[ "$(tail -1 "$work/lus.rec")" = "ended host" ] || fail "the refused connection does not say the host closed"
grep -q "^lu DEMOLU01$" "$work/lus-2.rec" || fail "the next LU's connection was not recorded apart"
grep -q "^host .*F5C3" "$work/lus-2.rec" || fail "the next LU's connection has no screen"
[ "$(tail -1 "$work/lus-2.rec")" = "ended terminal" ] || fail "the next LU's connection does not say talvor closed"
echo "recordings complete"
