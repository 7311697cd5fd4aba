#!/usr/bin/env bash
# A bug report's trace becomes a host: s3270's -trace of a walk over the demo host, and
# talvor's own trace= of one, each served back by talvor-host --replay (and found sound by
# --check), show the same screens to the same walk as the demo host did. So do the
# recordings of talvor's record= and of talvor-host --record.
#
#   trace_replay.sh TALVOR_HOST TALVOR
set -euo pipefail

host_program=$1 talvor=$2
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"
fail_shows=("*.log" "*.diff")

# s3270 logs on (a wrong password first), asks for the time and logs off; every screen goes to
# the file named.
walk() {  # walk PORT SCREENS [S3270 OPTIONS...]
  local port=$1 screens=$2
  shift 2
  : >"$screens"
  s3270_start -model 3279-2 "$@"
  look() { must "Ascii()"; printf '%s' "$screen" >>"$screens"; }
  enter() { must "Enter()"; must "Wait(30,Unlock)"; look; }
  must "Connect(127.0.0.1:$port)"
  must "Wait(30,InputField)"
  look
  must 'String("DEMO")'
  must "Tab()"
  must 'String("SECRET1")'
  enter
  must "Tab()"
  must "EraseEOF()"
  must 'String("DEMO")'
  enter
  must 'String("time")'
  enter
  must 'String("logoff")'
  enter
  must "Disconnect()"
  s3270_quit
}

# talvor logs on the same way and copies each screen; its output goes to the file named.
talvor_walk() {  # talvor_walk PORT OUTPUT [OPTIONS...]
  local port=$1 output=$2
  shift 2
  printf 'A HOST tn3270://127.0.0.1:%s %s\n' "$port" "$*" >"$work/sessions.conf"
  # The last exchange copies nothing: a replay ends the session once the recording has ended.
  printf -- '-A\r\n1 A\r\n5\r\n3 DEMO@TSECRET1@E\r\n5\r\n3 @T@FDEMO@E\r\n5\r\n3 TIME@E\r\n5\r\n3 LISTCAT@E\r\n' \
    >"$work/walk.tal"
  TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/walk.tal" >"$output" 2>"$work/talvor.log" ||
    fail "talvor ended with $?"
  grep -q "DEMO010I TIME-" "$output" || fail "talvor's walk did not get to TIME: $(cat "$output")"
}

served_same() {  # served_same FILE WALK LIVE_OUTPUT: the walk against --replay FILE sees the same
  local file=$1 how=$2 live=$3 name
  name=replay$((++replays))
  "$host_program" --check "$file" >"$work/$name.check" 2>"$work/$name.check.log" ||
    fail "--check found problems in $file"
  start_host "$name" --replay "$file"
  local port_var=port_$name
  "$how" "${!port_var}" "$work/$name.out"
  diff "$live" "$work/$name.out" >"$work/$name.diff" || fail "the replay of $file showed other screens"
  rm "$work/$name.diff"
}
replays=0

start_host demo
# s3270's trace of the walk, replayed to s3270.
walk "$port_demo" "$work/s3270.live" -trace -tracefile "$work/s3270.trc"
grep -q "^< 0x0 " "$work/s3270.trc" || fail "s3270 wrote no hex lines"
served_same "$work/s3270.trc" walk "$work/s3270.live"

# talvor's trace= and record= of one walk, each replayed to talvor.
talvor_walk "$port_demo" "$work/talvor.live" "trace=$work/talvor.trc record=$work/talvor.rec"
served_same "$work/talvor.trc" talvor_walk "$work/talvor.live"
served_same "$work/talvor.rec" talvor_walk "$work/talvor.live"

# The relay's recording of s3270's walk, replayed to s3270 and to talvor.
start_host relay --record "$work/relay.rec" --upstream "tn3270://127.0.0.1:$port_demo"
walk "$port_relay" "$work/relay.live"
for _ in $(seq 300); do grep -q "; recording in" "$work/relay.log" && break; sleep 0.1; done
served_same "$work/relay.rec" walk "$work/relay.live"
echo "traces and recordings replayed"
