#!/usr/bin/env bash
# A person at talvor-term under tmux meets a recording as the host recorded: the session is
# recorded through talvor-host --record against the demo host, then replayed with the demo
# host gone, and each screen is drawn the same; typing something else brings the departure
# screen. Helpers in ../term/term_common.sh.
#
#   term_replay.sh TALVOR_TERM TALVOR_HOST
source "$(dirname "$0")/../term/term_common.sh" "$1" "$2" replay
others=()
trap 'for p in "${others[@]}"; do kill "$p" 2>/dev/null; done; cleanup' EXIT

host_rows() { screen | head -24; }
# The walk: the logon panel, the logon, TIME (its answer is the recorded one on replay), quit.
# Each screen goes to $1/N.
walk() {
  mkdir -p "$1"
  start_term 80 27 "tn3270://127.0.0.1:$port"
  wait_for "TALVOR DEMONSTRATION HOST"
  wait_cursor "16,7"
  host_rows >"$1/1"
  keys DEMO Tab DEMO Enter
  wait_for "READY"
  host_rows >"$1/2"
  keys time Enter
  wait_for "DEMO010I TIME-"
  wait_cursor "1,5"
  host_rows >"$1/3"
  keys C-a q
  wait_exit
  tmux -L "$socket" kill-server
  rm -f "$work/status"
}

start_host
others+=("$host_pid")
start_host --record "$work/walk.rec" --upstream "tn3270://127.0.0.1:$port"
others+=("$host_pid")
walk "$work/live"
eventually grep -qF "; recording in $work/walk.rec" "$work/host.err" || fail "no recording made"
for p in "${others[@]}"; do kill "$p"; wait "$p" 2>/dev/null; done
others=() host_pid=""

start_host --replay "$work/walk.rec"
walk "$work/replay"
for n in 1 2 3; do
  cmp -s "$work/live/$n" "$work/replay/$n" ||
    fail "screen $n differs: $(diff "$work/live/$n" "$work/replay/$n")"
done

start_term 80 27 "tn3270://127.0.0.1:$port"
wait_for "TALVOR DEMONSTRATION HOST"
wait_cursor "16,7"
keys ALICE Tab DEMO Enter
wait_for "talvor-host: the terminal departed from the recording"
shows "field 8,17 holds something else"
eventually grep -qF "departed from $work/walk.rec" "$work/host.err" || fail "no departure logged"
keys C-a q
wait_exit
echo "talvor-term replay complete"
