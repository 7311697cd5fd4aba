#!/usr/bin/env bash
# talvor-agent started as systemd's socket activation starts it (activate.py stands for
# systemd): it serves the socket it was passed, where programs look for the agent, so a program
# connects through it and starts no agent of its own; it leaves the socket file to its owner
# when it ends. A passed descriptor that is no listening SOCK_SEQPACKET socket is refused with
# the reason, and variables meant for another process are left alone.
#
#   socket_activation_test.sh TALVOR TALVOR_AGENT ACTIVATE_PY
set -uo pipefail
talvor=$1 agent=$2 activate=$3
work=$(mktemp -d)
trap '"$agent" --stop >/dev/null 2>&1; rm -rf "$work"' EXIT
source "$(dirname "$0")/../../support/agent_log.sh"

mkdir -m 0700 "$work/pipes" "$work/home"
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="" TALVOR_SHARE=""
export TALVOR_PIPE_DIR="$work/pipes" TALVOR_AGENT="$agent" TALVOR_SESSIONS="$work/sessions.conf"
unset JOURNAL_STREAM LISTEN_FDS LISTEN_PID
printf 'A DEMO demo: share=yes\n' >"$work/sessions.conf"
socket="$work/pipes/talvor-agent.sock"

# The agent on the socket passed; a program's CONNECT_PS reaches it there.
mkfifo "$work/started"
python3 "$activate" "$socket" "$agent" >"$work/started" 2>"$work/agent.err" &
launcher=$!
read -r -t 60 agent_pid <"$work/started" || fail "the launcher did not start the agent"
inode=$(stat -c %i "$socket")
printf 'CONNECT_PS A\r\n' >"$work/connect.tal"
out=$("$talvor" "$work/connect.tal" 2>&1) || fail "talvor: $out"
case "$out" in
  *"EHLLAPI return code is"*) fail "CONNECT_PS failed: $out" ;;
esac
"$agent" --list | grep -qF "A  A DEMO demo: share=yes  (connected)" ||
  fail "the agent does not hold A: $("$agent" --list)"
eventually logged "talvor-agent[$agent_pid]: started by " || fail "no start of the activated agent"
logged "serving the socket it was passed, $socket" || fail "the agent did not serve the socket passed"
[ "$("$agent" --log | grep -c "started by")" = 1 ] || fail "a second agent was started"
"$agent" --stop >/dev/null || fail "--stop failed"
wait "$launcher" || fail "the activated agent ended with $?: $(cat "$work/agent.err")"
[ -S "$socket" ] && [ "$(stat -c %i "$socket")" = "$inode" ] ||
  fail "the agent replaced or removed the socket it was passed"

# A descriptor 3 that is not a listening socket: refused, and the agent does not start.
sh -c 'LISTEN_FDS=1 LISTEN_PID=$$ exec "$0"' "$agent" 3</dev/null 2>"$work/refused.err"
status=$?
[ "$status" = 1 ] || fail "an agent passed /dev/null ended with $status"
grep -qF "did not start: the socket passed (descriptor 3) is not a listening Unix-domain SOCK_SEQPACKET socket" \
  "$work/refused.err" || fail "no reason for the refused socket: $(cat "$work/refused.err")"

# Variables for another process: the agent listens on a socket of its own.
rm -f "$socket"
LISTEN_FDS=1 LISTEN_PID=1 "$agent" 3</dev/null 2>"$work/own.err" &
own=$!
listening() { logged "talvor-agent[$own]: started by " && [ -S "$socket" ]; }
eventually listening || fail "the agent did not listen on its own: $(cat "$work/own.err")"
"$agent" --stop >/dev/null || fail "--stop of the agent on its own socket failed"
wait "$own" || fail "the agent on its own socket ended with $?"
[ ! -e "$socket" ] || fail "the agent left its own socket file behind"
echo "socket activation: every case passed"
