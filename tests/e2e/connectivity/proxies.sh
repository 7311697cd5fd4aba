#!/usr/bin/env bash
# talvor reaches talvor-host through real proxies from Debian on loopback (tinyproxy for HTTP
# CONNECT, microsocks for SOCKS5 with and without a password, dante for SOCKS4 and SOCKS5),
# and through misbehaving ones (closing, answering garbage, stalling): each logon works, each
# refusal is reported with its reason, and a password never shows.
#
#   proxies.sh TALVOR TALVOR_HOST
set -euo pipefail

talvor=$1 host_program=$2
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/start_proxies.sh"

start_host host
host_port=$port_host
start_proxies

# Proxies that misbehave: one closes at once, one answers garbage, one never answers, and two
# answer SOCKS5 with the wrong version (the method answer, the logon answer) and then wait.
mkfifo "$work/bad-ports"
python3 - >"$work/bad-ports" 2>"$work/bad.log" <<'PY' &
import socket, sys, threading, time
def serve(s, act):
    while True:
        c, _ = s.accept()
        threading.Thread(target=act, args=(c,), daemon=True).start()
def close(c): c.recv(100); c.close()
def garbage(c): c.recv(100); c.sendall(b"SSH-2.0-OpenSSH_9.2p1 Debian\r\n\r\n" * 3); time.sleep(5)
def stall(c): c.recv(100); time.sleep(60)
def old_method(c): c.recv(100); c.sendall(b"\x04\x00"); time.sleep(60)
def old_logon(c): c.recv(100); c.sendall(b"\x05\x02"); c.recv(100); c.sendall(b"\x05\x00"); time.sleep(60)
for act in (close, garbage, stall, old_method, old_logon):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
    print(s.getsockname()[1], flush=True)
    threading.Thread(target=serve, args=(s, act), daemon=True).start()
time.sleep(600)
PY
pids+=($!)
{
  read -r -t 30 close_port
  read -r -t 30 garbage_port
  read -r -t 30 stall_port
  read -r -t 30 old_method_port
  read -r -t 30 old_logon_port
} <"$work/bad-ports" ||
  fail "the misbehaving proxies did not start"

wait_proxies

host="tn3270://127.0.0.1:$host_port"
cat >"$work/sessions.conf" <<CONF
A HTTP    $host proxy=http://me:s3cret-http@127.0.0.1:$http_port
B HTTPNO  $host proxy=http://127.0.0.1:$open_http_port
C HTTPBAD $host proxy=http://me:wrong-http@127.0.0.1:$http_port
D SOCKS   $host proxy=socks5://127.0.0.1:$socks_port
E SOCKSPW $host proxy=socks5://me:s3cret-socks@127.0.0.1:$socks_auth_port
F SOCKSBD $host proxy=socks5://me:wrong-socks@127.0.0.1:$socks_auth_port
G SOCKSNO $host proxy=socks5://127.0.0.1:$socks_auth_port
H CLOSES  $host proxy=socks5://127.0.0.1:$close_port timeout=5
I GARBAGE $host proxy=http://127.0.0.1:$garbage_port timeout=5
J STALLS  $host proxy=socks5://127.0.0.1:$stall_port timeout=2
M OLDMETH $host proxy=socks5://127.0.0.1:$old_method_port timeout=60
N OLDLOGN $host proxy=socks5://me:wrong-socks@127.0.0.1:$old_logon_port timeout=60
CONF
if [ -n "$dante_port" ]; then
  cat >>"$work/sessions.conf" <<CONF
K SOCKS4  $host proxy=socks4a://127.0.0.1:$dante_port
L DANTE5  $host proxy=socks5://127.0.0.1:$dante_port
CONF
fi

# No password may show anywhere; a refusal's words follow "proxy URL ".
no_password() {
  if grep -q "s3cret\|wrong-" <<<"$out$err"; then fail "a password shows: $out $err"; fi
}
through() {
  logs_on "$1"
  no_password
}
fails_proxy() {
  fails "$1" "proxy $2"
  no_password
}

through A
through B
fails_proxy C "http://me@127.0.0.1:$http_port refused: 401"
through D
through E
fails_proxy F "socks5://me@127.0.0.1:$socks_auth_port refused the user name and password"
fails_proxy G "socks5://127.0.0.1:$socks_auth_port refused: it asks for a user name and password"
fails_proxy H "socks5://127.0.0.1:$close_port closed the connection"
fails_proxy I "http://127.0.0.1:$garbage_port answered something that is not HTTP"
fails_proxy J "socks5://127.0.0.1:$stall_port did not answer in time"
# A wrong version ends the connect at once, never a wait for the time-out.
fails_proxy M "socks5://127.0.0.1:$old_method_port answered something that is not SOCKS5"
fails_proxy N "socks5://me@127.0.0.1:$old_logon_port answered the user name and password with something that is not SOCKS5"
if [ -n "$dante_port" ]; then
  through K
  through L
fi

# TALVOR_PROXY serves every session whose line names no proxy.
printf 'A PLAIN %s\n' "$host" >"$work/plain.conf"
printf -- '-A\r\n1 A\r\n3 DEMO@TDEMO@E\r\n6 READY\r\n' >"$work/cmds.tal"
out=$(TALVOR_SESSIONS="$work/plain.conf" TALVOR_PROXY="socks5://me:s3cret-socks@127.0.0.1:$socks_auth_port" \
  "$talvor" "$work/cmds.tal" 2>"$work/err.txt")
grep -q "EHLLAPI returned length data: 82" <<<"$out" || fail "TALVOR_PROXY: $out $(cat "$work/err.txt")"
grep -q "127.0.0.1" "$work/microsocks-auth.log" || fail "the logon did not go through the proxy"
out=$(TALVOR_SESSIONS="$work/plain.conf" TALVOR_PROXY="gopher://x" "$talvor" "$work/cmds.tal" 2>"$work/err.txt")
grep -qF "TALVOR_PROXY: proxy is not http://, socks4a:// or socks5://HOST:PORT" "$work/err.txt" ||
  fail "a bad TALVOR_PROXY: $(cat "$work/err.txt")"
echo "all proxy cases passed"
