#!/usr/bin/env bash
# A recording made against a host written elsewhere: Hercules with no operating system loaded
# still serves its 3270 console, whose logo screen names the device. s3270 walks it through
# talvor-host --record, the recording checks sound, and s3270 walking talvor-host --replay of it
# with Hercules gone sees the same screen.
#
#   hercules_replay.sh TALVOR_HOST HERCULES
set -euo pipefail

host_program=$1 hercules=$2
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"
fail_shows=("*.log" "*.rec")

# Stops Hercules and waits for it to end.
stop_hercules() {
  kill "$hercules_pid"; wait "$hercules_pid" 2>/dev/null || true
  local p kept=()
  for p in "${pids[@]}"; do [ "$p" = "$hercules_pid" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}

# Starts Hercules in daemon mode on a free port, its console device 0010; sets port_hercules
# and hercules_pid. A port taken between choosing and binding it is given up for another.
start_hercules() {
  local attempt
  for attempt in 1 2 3; do
    port_hercules=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    printf '%s\n' "ARCHMODE S/370" "MAINSIZE 2" "NUMCPU 1" \
      "CNSLPORT 127.0.0.1:$port_hercules" "0010 3270" >"$work/hercules.cnf"
    (cd "$work" && exec "$hercules" -d -f hercules.cnf </dev/null >"$work/hercules.log" 2>&1) &
    hercules_pid=$!
    pids+=("$hercules_pid")
    for _ in $(seq 300); do
      grep -q "Waiting for console connection on port $port_hercules" "$work/hercules.log" && return 0
      grep -q "to become free" "$work/hercules.log" && break
      kill -0 "$hercules_pid" 2>/dev/null || fail "Hercules ended before it served its console"
      sleep 0.1
    done
    stop_hercules
  done
  fail "Hercules did not serve its console"
}

# s3270 connects to PORT, waits for the logo screen and keeps it in FILE.
walk() {  # walk PORT FILE
  s3270_start -model 3279-2
  must "Connect(127.0.0.1:$1)"
  for _ in $(seq 300); do
    must "Ascii()"
    grep -qF "Device number     : 0010" <<<"$screen" && break
    sleep 0.1
  done
  shows "Hercules Version"
  shows "Device number     : 0010"
  printf '%s' "$screen" >"$2"
  must "Disconnect()"
  s3270_quit
}

start_hercules
start_host relay --record "$work/hercules.rec" --upstream "tn3270://127.0.0.1:$port_hercules"
walk "$port_relay" "$work/live.screen"
for _ in $(seq 300); do
  grep -qF "; recording in $work/hercules.rec" "$work/relay.log" && break
  sleep 0.1
done
grep -qF "; recording in $work/hercules.rec" "$work/relay.log" ||
  fail "the relay did not finish the recording"
grep -q "connected to 3270 device 0:0010" "$work/hercules.log" ||
  fail "Hercules did not give the relay its console device"
stop_hercules
"$host_program" --check "$work/hercules.rec" >"$work/check.out" 2>"$work/check.log" ||
  fail "--check refused the recording"
grep -qF "Device number     : 0010" "$work/check.out" || fail "--check shows no logo screen"

# Replayed with Hercules gone: the same screen, every line of it (the version and the machine's
# names on it are what Hercules sent while recorded, so they stay).
start_host replay --replay "$work/hercules.rec"
walk "$port_replay" "$work/replay.screen"
diff "$work/live.screen" "$work/replay.screen" >"$work/screens.log" ||
  fail "the replayed screen differs from the live one"
echo "hercules replay complete"
