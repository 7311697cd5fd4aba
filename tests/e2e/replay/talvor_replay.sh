#!/usr/bin/env bash
# A command file run against a recording gets the answers it got from the host recorded:
# talvor walks the demo host through talvor-host --record, then walks talvor-host --replay of
# that recording with the demo host gone, and prints the same screens; a command file that
# types something else sees the departure screen, and the host's log says why.
#
#   talvor_replay.sh TALVOR TALVOR_HOST
set -euo pipefail

talvor=$1 host_program=$2
. "$(dirname "$0")/../connectivity/common.sh"

walk() {  # walk PORT OUTPUT COMMANDS...: the command file's output in OUTPUT
  local port=$1 output=$2
  shift 2
  printf 'A WALK tn3270://127.0.0.1:%s\n' "$port" >"$work/sessions.conf"
  printf '%s\r\n' -A "CONNECT_PS A" "$@" EXIT >"$work/cmds.tal"
  TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/cmds.tal" >"$output" 2>"$output.err" ||
    true
}
steps=(COPY_PS "SENDKEY DEMO@TDEMO@E" COPY_PS "SENDKEY LISTCAT@E" COPY_PS "SENDKEY PROFILE@E"
       COPY_PS "SENDKEY @3" COPY_PS "SENDKEY LOGOFF@E")

start_host demo
start_host relay --record "$work/walk.rec" --upstream "tn3270://127.0.0.1:$port_demo"
walk "$port_relay" "$work/live.out" "${steps[@]}"
for _ in $(seq 300); do grep -qF "; recording in $work/walk.rec" "$work/relay.log" && break; sleep 0.1; done
grep -qF "; recording in $work/walk.rec" "$work/relay.log" || fail "the relay did not finish"
grep -q "READY" "$work/live.out" || fail "the walk did not log on: $(cat "$work/live.out")"
for p in "${pids[@]}"; do kill "$p"; done
wait 2>/dev/null || true
pids=()

start_host replay --replay "$work/walk.rec"
walk "$port_replay" "$work/replay.out" "${steps[@]}"
diff "$work/live.out" "$work/replay.out" >"$work/diff.log" || fail "the replay's screens differ"
grep -qF "the recording has ended" "$work/replay.log" || fail "the replay did not end as recorded"

walk "$port_replay" "$work/other.out" "SENDKEY ALICE@TSECRET@E" COPY_PS
grep -qF "talvor-host: the terminal departed from the recording" "$work/other.out" ||
  fail "no departure screen: $(cat "$work/other.out")"
grep -qF "field 8,17 holds something else" "$work/other.out" || fail "the screen says no reason"
grep -qF "departed from $work/walk.rec at line" "$work/replay.log" || fail "no departure logged"
grep -qF "came Enter cursor(9,23) SBA(8,17) 'ALICE' SBA(9,17) (hidden)" "$work/replay.log" ||
  fail "the log does not say what came"
grep -q "SECRET\|[0-9] hidden" "$work/replay.log" "$work/other.out" &&
  fail "the password or its length shows: $(grep "SECRET\|[0-9] hidden" "$work/replay.log" "$work/other.out")"
echo "talvor replay complete"
