#!/usr/bin/env bash
# Mistakes a user makes get an answer on standard error, with the return codes unchanged: a
# wrong port (a listener that sends an SSH banner), a TLS port reached without TLS and a plain
# port with TLS (talvor-host with and without TLS), a CA the system does not know, a session
# letter not in the table, an unknown SENDKEY mnemonic, and a table with several mistakes.
#
#   mistakes.sh TALVOR TALVOR_HOST
set -euo pipefail
talvor=$1 host_program=$2
. "$(dirname "$0")/common.sh"

openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$work/host.key" -out "$work/host.crt" >/dev/null 2>&1 || fail "openssl failed"
start_host plain
start_host tls --tls-cert "$work/host.crt" --tls-key "$work/host.key"

# A listener that answers like an SSH server: its banner, then silence.
python3 - "$work/ssh.port" <<'PY' 2>"$work/ssh.log" &
import os, socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1] + ".tmp", "w").write(str(s.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
held = []
while True:
    c, _ = s.accept()
    c.sendall(b"SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n")
    held.append(c)
PY
pids+=($!)
for _ in $(seq 300); do [ -s "$work/ssh.port" ] && break; sleep 0.1; done
[ -s "$work/ssh.port" ] || fail "the SSH-like listener did not start"
port_ssh=$(cat "$work/ssh.port")

cat >"$work/sessions.conf" <<TABLE
A  SSH    tn3270://127.0.0.1:$port_ssh      timeout=2
B  TLS    tn3270://127.0.0.1:$port_tls      timeout=2
C  PLAIN  tn3270s://127.0.0.1:$port_plain   timeout=2
D  NOCA   tn3270s://localhost:$port_tls     timeout=5
E  DEMO   demo:
F  GOOD   tn3270s://localhost:$port_tls     timeout=5 cafile=$work/host.crt
TABLE

fails A "no TN3270 session within 2 s: the host sent \"SSH-2.0-OpenSSH_9.2p1 Debian-2\": 127.0.0.1:$port_ssh is not a TN3270 port"
fails B "no TN3270 session within 2 s: nothing came back: if 127.0.0.1:$port_tls is a TLS port, use tn3270s://127.0.0.1:$port_tls"
# The demo host waits for the client to speak first: the handshake runs out of time.
fails C "TLS with 127.0.0.1: handshake"
grep -qF "use tn3270://127.0.0.1:$port_plain" <<<"$err" || fail "TLS to a plain port: $err"
fails D "TLS with localhost: certificate not accepted"
grep -qF "name it with cafile=FILE (or cadir=) on the session's line" <<<"$err" || fail "no cafile=: $err"
logs_on F

# Runs talvor on the commands (printf escapes) with a table: the replies must hold the reply
# text and standard error the message.
expect() {
  local table=$1 commands=$2 reply=$3 message=$4
  printf '%b' "$commands" >"$work/commands.tal"
  out=$(TALVOR_SESSIONS="$table" "$talvor" "$work/commands.tal" 2>"$work/err.txt" </dev/null) ||
    fail "talvor ended with $? for $commands"
  err=$(cat "$work/err.txt")
  grep -qF "$reply" <<<"$out" || fail "for $commands: no \"$reply\" in: $out"
  grep -qF "$message" <<<"$err" || fail "for $commands: no \"$message\" in: $err"
}
expect "$work/sessions.conf" 'CONNECT_PS Q\r\n' "EHLLAPI return code is 1, for command: CONNECT_PS Q" \
  "HLLAPERR: session Q is not in the session table, which names A B C D E F"
expect "$work/sessions.conf" 'CONNECT_PS E\r\nSENDKEY "AB@H"\r\n' \
  "EHLLAPI return code is 5, for command: SENDKEY \"AB@H\"" \
  "HLLAPERR: SENDKEY: unknown mnemonic \"@H\" at offset 2; nothing was sent"

# Every mistake of a table, each with its line; the table names no session.
printf 'A DEMO demo:\nB\n# fine\nC X demo: colour=red\nD TOOLONGNAME demo:\n' >"$work/bad.conf"
expect "$work/bad.conf" 'CONNECT_PS A\r\n' "EHLLAPI return code is 9" \
  "HLLAPERR: $work/bad.conf:2: expected SHORT LONG WHERE [OPTIONS]"
grep -qF "HLLAPERR: $work/bad.conf:4: unknown option \"colour\"" <<<"$err" || fail "no line 4: $err"
grep -qF "HLLAPERR: $work/bad.conf:5: long name" <<<"$err" || fail "no line 5: $err"
[ "$(grep -c HLLAPERR <<<"$err")" -eq 3 ] || fail "each mistake once: $err"
echo "mistakes: all checks passed"
