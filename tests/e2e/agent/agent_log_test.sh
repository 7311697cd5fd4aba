#!/usr/bin/env bash
# The agent's log as a user whose agent has gone reads it with talvor-agent --log: who started
# it, the sessions opened and closed, the programs attached and gone, a host lost, and why it
# ended (nothing left to hold, --stop, a signal); kept private in $XDG_STATE_HOME/talvor, or
# written to the journal when standard error is the journal's stream. And --help and
# --version, which say where the log is and which version runs.
#
#   agent_log_test.sh TALVOR TALVOR_AGENT TALVOR_HOST
set -uo pipefail
talvor=$1 agent=$2 host_program=$3
work=$(mktemp -d)
host_pid="" holder_pid=""
cleanup() {
  [ -n "$holder_pid" ] && kill -9 "$holder_pid" 2>/dev/null
  "$agent" --stop >/dev/null 2>&1
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../../support/agent_log.sh"
wait_logged() { eventually logged "$1" || fail "the log never said \"$1\""; }
agent_gone() { "$agent" --list | grep -qx "talvor-agent is not running"; }
wait_agent_gone() { eventually agent_gone || fail "the agent did not end"; }
start_host() {
  rm -f "$work/listening"
  mkfifo "$work/listening"
  "$host_program" --listen 127.0.0.1:0 >"$work/listening" 2>/dev/null &
  host_pid=$!
  local line
  read -r -t 30 line <"$work/listening" || fail "talvor-host did not start"
  printf 'A DEMO tn3270://127.0.0.1:%s share=yes\n' "${line##*:}" >"$work/sessions.conf"
  where="tn3270://127.0.0.1:${line##*:}"
}

mkdir -p "$work/home"
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="" TALVOR_SHARE=""
export TALVOR_PIPE_DIR="$work/pipes" TALVOR_AGENT="$agent" TALVOR_SESSIONS="$work/sessions.conf"
unset JOURNAL_STREAM
printf 'CONNECT_PS A\r\n' >"$work/connect.tal"
log="$work/state/talvor/agent.log"

# --help and --version answer on standard output with 0; a wrong option gets the usage on
# standard error and 2.
out=$("$agent" --help) || fail "--help ended with $?"
case "$out" in
  "usage: talvor-agent "*"--log"*"$log"*) ;;
  *) fail "--help said: $out" ;;
esac
out=$("$agent" --version) || fail "--version ended with $?"
[[ $out =~ ^talvor-agent\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $out"
"$agent" --bogus >"$work/out" 2>"$work/err"
[ $? = 2 ] && [ ! -s "$work/out" ] && grep -q "^usage: talvor-agent " "$work/err" ||
  fail "a wrong option: $(cat "$work/out" "$work/err")"

# No agent has run: --log says where the log would be, and where else to look.
out=$("$agent" --log) || fail "--log without a log failed"
case "$out" in
  *"no log in $log"*journalctl*) ;;
  *) fail "--log without a log said: $out" ;;
esac

# A program starts the agent on a shared session, and ends; the host goes; the agent ends
# with nothing left to hold.
start_host
"$talvor" "$work/connect.tal" >"$work/out" 2>&1 || fail "talvor: $(cat "$work/out")"
grep -q "EHLLAPI return code is" "$work/out" && fail "CONNECT_PS failed: $(cat "$work/out")"
wait_logged "started by talvor["
wait_logged "session A opened: $where"
wait_logged "attached to session A"
kill "$host_pid"
wait "$host_pid" 2>/dev/null
host_pid=""
wait_logged "session A: the host connection ended without a close (host lost)"
wait_agent_gone
wait_logged "ends: it holds no session and no program is attached"
[ "$(stat -c %a "$log")" = 600 ] || fail "agent.log has mode $(stat -c %a "$log")"
[ "$(stat -c %a "$work/state/talvor")" = 700 ] || fail "its folder has mode $(stat -c %a "$work/state/talvor")"

# A program killed while it holds the session, a close asked for, and --stop.
start_host
mkfifo "$work/commands"
"$talvor" <"$work/commands" >"$work/holder.out" 2>&1 &
holder_pid=$!
exec 3>"$work/commands"
printf 'CONNECT_PS A\n' >&3
attached() { "$agent" --list 2>/dev/null | grep -qE "^ +$holder_pid  talvor "; }
eventually attached || fail "the program never attached: $("$agent" --list)"
kill -9 "$holder_pid"
wait "$holder_pid" 2>/dev/null
exec 3>&-
wait_logged "talvor[$holder_pid] gone from session A (its connection closed)"
holder_pid=""
"$agent" --close A >/dev/null || fail "--close A failed"
wait_logged "session A closed by talvor-agent --close"
"$agent" --stop >/dev/null || fail "--stop failed"
wait_logged "asked it to stop (talvor-agent --stop)"
[ "$("$agent" --log | grep -c "host lost")" = 1 ] || fail "a close was logged as a host lost"
kill "$host_pid"
host_pid=""

# Under systemd: standard error is the journal's stream, each record with its priority.
export XDG_STATE_HOME="$work/journal-state"
: >"$work/journal"
JOURNAL_STREAM=$(stat -c %d:%i "$work/journal") "$agent" 2>>"$work/journal" &
agent_pid=$!
in_journal() { grep -qF -- "$1" "$work/journal"; }
eventually in_journal "<5>started by " || fail "the journal has no start: $(cat "$work/journal")"
kill -TERM "$agent_pid"
wait "$agent_pid"
in_journal "<5>ends on SIGTERM" || fail "the journal has no end: $(cat "$work/journal")"
[ ! -e "$work/journal-state" ] || fail "the agent under systemd wrote a log file too"
echo "the agent's log: every case passed"
