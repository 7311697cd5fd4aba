#!/usr/bin/env bash
# -proxy through real proxies from Debian on loopback (those the connectivity tests use), on
# s3270 (an emulator written elsewhere) and on talvor-s3270: whether Connect comes up, and
# what Query(Host) answers then, must be the same on both, and as the case says; a proxy's
# password never shows in what talvor-s3270 writes. The status lines are not compared: s3270
# through tinyproxy at times misses the host's first Telnet request and stays in NVT mode.
#
#   proxies.sh TALVOR_HOST TALVOR_S3270
set -euo pipefail

host_program=$1 talvor_s3270=$2
connectivity="$(dirname "$0")/../connectivity"
. "$connectivity/common.sh"
. "$connectivity/start_proxies.sh"

start_host host
start_proxies
wait_proxies

# The answers to Connect and Query(Host), the status lines without the command's time.
answers() {  # answers PROGRAM PROXY
  printf 'Connect(127.0.0.1:%s)\nQuery(Host)\n' "$port_host" |
    "$1" -model 2 -proxy "$2" 2>&1 | grep -v "^Connection failed:\|^data: Connection failed:\|^data: proxy " |
    sed -E 's/ [0-9]+\.[0-9]{3}$//'
}
through() {  # through PROXY up|refused
  local theirs ours
  theirs=$(answers s3270 "$1")
  ours=$(answers "$talvor_s3270" "$1")
  if grep -q "s3cret\|wrong-" <<<"$ours"; then fail "$1: a password shows: $ours"; fi
  local want=ok
  [ "$2" = refused ] && want=error
  [ "$(grep -m1 -x "ok\|error" <<<"$theirs")" = "$want" ] ||
    fail "$1: s3270 did not come out $2; the case needs mending: $theirs"
  [ "$(grep -m1 -x "ok\|error" <<<"$ours")" = "$want" ] || fail "$1: talvor-s3270 not $2: $ours"
  if [ "$2" = up ] && [ "$(grep "^data:" <<<"$theirs")" != "$(grep "^data:" <<<"$ours")" ]; then
    fail "$1: the answers differ: s3270: $theirs; talvor-s3270: $ours"
  fi
  echo "same: $1: $2"
}

through "http:127.0.0.1:$open_http_port" up
through "socks5:127.0.0.1:$socks_port" up
through "socks5d:127.0.0.1:$socks_port" up
through "socks5:me:s3cret-socks@127.0.0.1:$socks_auth_port" up
through "socks5:me:wrong-socks@127.0.0.1:$socks_auth_port" refused
through "socks5:127.0.0.1:$socks_auth_port" refused
if [ -n "$dante_port" ]; then
  through "socks4:127.0.0.1:$dante_port" up
  through "socks5:127.0.0.1:$dante_port" up
fi
grep -q "127.0.0.1" "$work/microsocks-auth.log" || fail "no logon went through the proxy"
echo "all proxy cases passed"
