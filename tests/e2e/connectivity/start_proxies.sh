# Real proxies from Debian on loopback, for the tests that go through them: tinyproxy for HTTP
# CONNECT with a password (me, s3cret-http) and without, microsocks for SOCKS5 without and
# with one (me, s3cret-socks), and dante for SOCKS4 and SOCKS5 when started as root (else
# $dante_port is empty). The sourcing script has $work, the array pids and fail MESSAGE.
#
#   . start_proxies.sh
#   start_proxies     # sets http_port open_http_port socks_port socks_auth_port dante_port
#   wait_proxies      # waits until each listens

# A free loopback port (bound and let go at once; the proxies are started right after).
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# Waits until something listens on the port.
wait_port() {
  for _ in $(seq 300); do
    python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$1),1)" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "nothing listens on port $1"
}

start_proxies() {
  http_port=$(free_port)
  cat >"$work/tinyproxy.conf" <<CONF
User nobody
Group nogroup
Port $http_port
Listen 127.0.0.1
Allow 127.0.0.1
Timeout 60
BasicAuth me s3cret-http
CONF
  tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.log" 2>&1 &
  pids+=($!)
  open_http_port=$(free_port)
  sed -e "s/^Port .*/Port $open_http_port/" -e "/^BasicAuth/d" "$work/tinyproxy.conf" \
    >"$work/tinyproxy-open.conf"
  tinyproxy -d -c "$work/tinyproxy-open.conf" >"$work/tinyproxy-open.log" 2>&1 &
  pids+=($!)

  socks_port=$(free_port) socks_auth_port=$(free_port)
  microsocks -i 127.0.0.1 -p "$socks_port" >"$work/microsocks.log" 2>&1 &
  pids+=($!)
  microsocks -i 127.0.0.1 -p "$socks_auth_port" -u me -P s3cret-socks >"$work/microsocks-auth.log" 2>&1 &
  pids+=($!)

  dante_port=$(free_port)
  cat >"$work/danted.conf" <<CONF
logoutput: stderr
internal: 127.0.0.1 port = $dante_port
external: 127.0.0.1
clientmethod: none
socksmethod: none
user.privileged: root
user.unprivileged: nobody
client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }
socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }
CONF
  if [ "$(id -u)" -eq 0 ]; then
    danted -f "$work/danted.conf" -N 1 >"$work/danted.log" 2>&1 &
    pids+=($!)
  else
    dante_port=""  # dante wants to be started as root; its cases are left out
  fi
}

wait_proxies() {
  for p in "$http_port" "$open_http_port" "$socks_port" "$socks_auth_port" $dante_port; do
    wait_port "$p"
  done
}
