#!/usr/bin/env bash
# talvor-host as a user runs it: help, bad options, a port it cannot have, a stop by signal.
set -uo pipefail
host=$1
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$host" --help >"$work/help" 2>&1; rc=$?
[ $rc -eq 0 ] || fail "--help ended with $rc"
grep -q "^Usage: talvor-host" "$work/help" || fail "--help shows no usage"
grep -q "talvor-host(1)" "$work/help" || fail "--help does not point to the manual page"
"$host" -h >"$work/h" 2>&1; rc=$?
[ $rc -eq 0 ] || fail "-h ended with $rc"
cmp -s "$work/help" "$work/h" || fail "-h and --help differ"
"$host" --version >"$work/version" 2>&1; rc=$?
[ $rc -eq 0 ] || fail "--version ended with $rc"
grep -qE "^talvor-host [0-9]+\.[0-9]+\.[0-9]+$" "$work/version" || fail "--version shows $(cat "$work/version")"

"$host" --idle=never >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 2 ] || fail "a bad --idle ended with $rc"
grep -q "talvor-host: --idle wants minutes" "$work/err" || fail "no message for a bad --idle"

"$host" --delay soon >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 2 ] || fail "a bad option ended with $rc"
grep -q "talvor-host: --delay wants milliseconds" "$work/err" || fail "no message for a bad option"

"$host" --tls-cert /nonexistent/c.pem --tls-key /nonexistent/k.pem >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 1 ] || fail "a missing certificate ended with $rc"
grep -q "cannot use certificate /nonexistent/c.pem" "$work/err" || fail "no message for a missing certificate"

# Sessions stay within the open-file limit, which the host raises as far as it may: under a
# hard limit of 200 it serves fewer sessions than asked, and says so.
(ulimit -Sn 100 && ulimit -Hn 200 && exec "$host" --listen=127.0.0.1:0 --max-sessions=1000) \
  >"$work/limited" 2>"$work/limited.err" &
pids+=($!)
limited=$!
for _ in $(seq 300); do [ -s "$work/limited" ] && break; sleep 0.1; done
grep -q "^listening on " "$work/limited" || fail "the limited host did not start: $(cat "$work/limited.err")"
grep -qx "talvor-host: serving at most 168 sessions, as the open-file limit (200) allows, not 1000" \
  "$work/limited.err" || fail "no line for the open-file limit: $(cat "$work/limited.err")"
kill -TERM "$limited"
wait "$limited"

# A first host takes a port; a second one on the same port must say it cannot listen.
mkfifo "$work/first"
"$host" --listen=127.0.0.1:0 --password=Sekrit1 >"$work/first" 2>"$work/first.err" &
pids+=($!)
first=$!
read -r -t 30 line <"$work/first" || fail "the first host did not start"
# The password, given with "=", does not stay readable in the process list.
grep -qa "Sekrit1" "/proc/$first/cmdline" && fail "the password shows in the process list"
grep -qa -- "--password=xxxxxxx" "/proc/$first/cmdline" || fail "odd command line: $(tr '\0' ' ' <"/proc/$first/cmdline")"
port=${line##*:}
"$host" --listen "127.0.0.1:$port" >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 1 ] || fail "a busy port ended with $rc"
grep -q "talvor-host: cannot listen on 127.0.0.1:$port: bind: " "$work/err" || fail "no message for a busy port: $(cat "$work/err")"
[ -s "$work/out" ] && fail "a host that cannot listen printed $(cat "$work/out")"

# One log line per connection: a client that connects and leaves.
# Its greeting (IAC DO TN3270E) shows the host has accepted it before the signal comes.
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect"
timeout 30 head -c 3 <&3 >"$work/greeting"
[ "$(od -An -tx1 "$work/greeting" | tr -d ' \n')" = "fffd28" ] || fail "no greeting"
exec 3>&-
kill -TERM "$first"
wait "$first"; rc=$?
[ $rc -eq 0 ] || fail "SIGTERM ended the host with $rc"
grep -q "talvor-host: 127.0.0.1:[0-9]*: connected$" "$work/first.err" || fail "no connection line: $(cat "$work/first.err")"
grep -q "talvor-host: stopping on SIGTERM" "$work/first.err" || fail "no stop line"
echo "program checks complete"
