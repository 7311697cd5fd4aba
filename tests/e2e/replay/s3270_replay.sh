#!/usr/bin/env bash
# A session recorded once is served back as a host: s3270 walks the demo host through a
# recording relay, then walks talvor-host --replay of that recording with the demo host gone,
# and sees every screen the same; a walk that types something else gets the departure screen,
# and the host's log says what was expected and what came.
#
#   s3270_replay.sh TALVOR_HOST RECORD_RELAY tn3270e|classic
set -euo pipefail

host_program=$1 relay=$2 protocol=$3
work=$(mktemp -d)
host_pid="" relay_pid=""
source "$(dirname "$0")/../../support/s3270_driver.sh"
cleanup() {
  [ -n "$s3270_pid" ] && kill "$s3270_pid" 2>/dev/null || true
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && wait "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- last screen:" >&2; printf '%s\n' "$screen" >&2
  echo "--- host log:" >&2; cat "$work/host.err" >&2 || true
  exit 1
}

# Starts talvor-host with the arguments given; $port is where it listens.
start_host() {
  rm -f "$work/listening"; mkfifo "$work/listening"
  "$host_program" --listen 127.0.0.1:0 "$@" >"$work/listening" 2>"$work/host.err" &
  host_pid=$!
  read -r -t 30 line <"$work/listening" || { screen=""; fail "talvor-host did not start"; }
  [[ "$line" =~ ^listening\ on\ 127\.0\.0\.1:([0-9]+)$ ]] || fail "odd first line: $line"
  port=${BASH_REMATCH[1]}
}
stop_host() {
  kill "$host_pid"; wait "$host_pid" 2>/dev/null || true; host_pid=""
}

prefix=""
[ "$protocol" = classic ] && prefix="N:"
# The walk: logon panel, a wrong password, the logon, a command, the profile form, LOGOFF.
# Each screen goes to $1/N.
walk() {
  local dir=$1 n=0
  mkdir -p "$dir"
  snap() { must "Ascii()"; printf '%s' "$screen" >"$dir/$((n += 1))"; }
  s3270_start -model 3279-2
  must "Connect(${prefix}127.0.0.1:$port)"
  must "Wait(30,InputField)"
  snap
  must 'String("demo\tnotit\n")'; must "Wait(30,Unlock)"; snap
  must 'EraseInput()'
  must 'String("demo\tdemo\n")'; must "Wait(30,Unlock)"; snap
  must 'String("listcat\n")'; must "Wait(30,Unlock)"; snap
  must 'String("profile\n")'; must "Wait(30,Unlock)"; snap
  must 'PF(3)'; must "Wait(30,Unlock)"; snap
  # The host closes the session as it takes LOGOFF: the action may end canceled.
  act 'String("logoff\n")' || true
  act "Wait(30,Disconnect)" || true
  s3270_quit
}

# Record the walk against the demo host.
start_host
python3 "$relay" "$work/relay-port" 127.0.0.1 "$port" "$work/walk.rec" &
relay_pid=$!
for _ in $(seq 300); do [ -s "$work/relay-port" ] && break; sleep 0.1; done
[ -s "$work/relay-port" ] || fail "the relay did not start"
demo_port=$port
port=$(cat "$work/relay-port")
walk "$work/live"
wait "$relay_pid"; relay_pid=""
stop_host
grep -q "^client " "$work/walk.rec" || fail "nothing recorded: $(cat "$work/walk.rec")"

# The recording checks sound, and its screens are the ones the walk saw.
"$host_program" --check "$work/walk.rec" >"$work/check.out" 2>"$work/check.err" ||
  fail "--check: $(cat "$work/check.err")"
grep -qF "TALVOR DEMONSTRATION HOST" "$work/check.out" || fail "--check shows no logon panel"

# Replayed with the demo host gone: the same screens.
start_host --replay "$work/walk.rec"
walk "$work/replay"
for f in "$work"/live/*; do
  cmp -s "$f" "$work/replay/$(basename "$f")" ||
    { screen=$(diff "$f" "$work/replay/$(basename "$f")"); fail "screen $(basename "$f") differs"; }
done
[ "$(ls "$work/live" | wc -l)" = 6 ] || fail "the walk took $(ls "$work/live" | wc -l) screens"

# A user who types something else is shown where the recording went another way.
s3270_start -model 3279-2
must "Connect(${prefix}127.0.0.1:$port)"
must "Wait(30,InputField)"
must 'String("alice\tsecret\n")'
must "Wait(30,Unlock)"
must "Ascii()"
shows "talvor-host: the terminal departed from the recording"
shows ": field 8,17 holds something else"
shows "At line "
shows "Expected: Enter cursor(9,22) SBA(8,17) 'demo' SBA(9,17) (5 hidden)"
shows "Came: Enter cursor(9,23) SBA(8,17) 'alice' SBA(9,17) (6 hidden)"
s3270_quit
for _ in $(seq 300); do grep -q "departed from" "$work/host.err" && break; sleep 0.1; done
grep -qF "departed from $work/walk.rec at line" "$work/host.err" || fail "no departure in the log"
grep -qF "came Enter cursor(9,23) SBA(8,17) 'alice'" "$work/host.err" || fail "log lacks what came"
echo "replay walk complete"
