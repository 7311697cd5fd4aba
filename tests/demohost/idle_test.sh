#!/usr/bin/env bash
# talvor-host's idle limit with real clients: two terminals that take an LU each and then sit
# idle are told and closed, while s3270 (an emulator written elsewhere), typing now and then,
# stays logged on; once it stops typing it is closed in its turn, and its LU is free again.
#
#   idle_test.sh TALVOR_HOST IDLE_CLIENT
set -uo pipefail
host_program=$1 idle_client=$2
work=$(mktemp -d)
pids=()
source "$(dirname "$0")/../support/s3270_driver.sh"
cleanup() {
  [ -n "$s3270_pid" ] && kill "$s3270_pid" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- host log:" >&2; cat "$work/host.err" >&2
  exit 1
}

# A tenth of a minute: the option takes fractions so that a test need not wait minutes. Three
# LUs: one for each idle terminal and one for s3270.
mkfifo "$work/listening"
"$host_program" --listen=127.0.0.1:0 --idle=0.1 --lu=LUA,LUB,LUC >"$work/listening" \
  2>"$work/host.err" &
pids+=($!)
read -r -t 30 line <"$work/listening" || fail "talvor-host did not start"
port=${line##*:}

"$idle_client" "$port" "DEMO007W No input for 6 seconds; session ended." >"$work/idle1" 2>&1 &
idle1=$!
"$idle_client" "$port" "DEMO007W No input for 6 seconds; session ended." >"$work/idle2" 2>&1 &
idle2=$!
pids+=("$idle1" "$idle2")

s3270_start -model 3278-2

must "Connect(127.0.0.1:$port)"
must "Wait(30,InputField)"
must 'String("DEMO")'
must "Tab()"
must 'String("DEMO")'
must "Enter()"
must "Wait(30,Unlock)"
must "Ascii()"
shows "READY"

# s3270 keeps typing (an empty Enter at READY) until both idle terminals have been closed.
while kill -0 "$idle1" 2>/dev/null || kill -0 "$idle2" 2>/dev/null; do
  must "Enter()"
  must "Wait(30,Unlock)"
  sleep 1
done
wait "$idle1" || fail "first idle terminal: $(cat "$work/idle1")"
wait "$idle2" || fail "second idle terminal: $(cat "$work/idle2")"
must 'String("ECHO still here")'
must "Enter()"
must "Wait(30,Unlock)"
must "Ascii()"
shows " still here"

# Now s3270 sits idle too: the host ends its session.
must "Wait(60,Disconnect)"
[ "$(grep -c "session ended: no input for 6 seconds" "$work/host.err")" -eq 3 ] ||
  fail "not three idle ends in the log"

# The LUs of the closed sessions are free again.
"$idle_client" "$port" "DEMO007W" >"$work/idle3" 2>&1 || fail "a new terminal: $(cat "$work/idle3")"
echo "idle checks complete"
