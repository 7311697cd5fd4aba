#!/usr/bin/env bash
# Session-table words for hosts as sites run them, against talvor-host over loopback: an LU
# list whose first names two s3270 sessions hold (one in TN3270E, one in classic TN3270),
# in TN3270E and with tn3270e=no; a list that runs out; tn3270e=no alone, as the host logs
# it; and nop=1 keeping a quiet session visibly alive in the trace.
#
#   lu_pool.sh TALVOR TALVOR_HOST
set -euo pipefail

talvor=$1 host_program=$2
. "$(dirname "$0")/common.sh"
start_host host --lu LUA,LUB,LUC
port=$port_host

# s3270 holds LUA (TN3270E) and LUB (classic TN3270, N:) for as long as the test runs.
hold() {  # hold NAME HOST-PREFIX
  mkfifo "$work/$1.in" "$work/$1.out"
  s3270 <"$work/$1.in" >"$work/$1.out" 2>&1 &
  pids+=($!)
  exec {fd}>"$work/$1.in"
  printf 'Connect(%s%s@127.0.0.1:%s)\nWait(30,InputField)\n' "$2" "$1" "$port" >&$fd
  local reply oks=0
  while IFS= read -r -t 60 reply; do
    case "$reply" in
      ok) oks=$((oks + 1)); [ $oks -eq 2 ] && break ;;
      error) fail "s3270 could not take $1" ;;
    esac
  done <"$work/$1.out"
  [ $oks -eq 2 ] || fail "s3270 did not answer for $1"
  # The output fifo stays open on this side so that s3270 is never stopped by a closed reader.
  exec {out}<"$work/$1.out"
}
hold LUA ""
hold LUB "N:"
grep -q "TN3270E IBM-3278-4-E LU LUA" "$work/host.log" || fail "s3270 does not hold LUA"
grep -q "TN3270 IBM-3279-4-E LU LUB" "$work/host.log" || fail "s3270 does not hold LUB"

host="tn3270://127.0.0.1:$port"
cat >"$work/sessions.conf" <<CONF
A LIST    $host lu=LUA,LUB,LUC trace=a.trc
B CLASSIC $host lu=LUA,LUB,LUC tn3270e=no trace=b.trc
C RUNOUT  $host lu=LUA,LUX,LUB
D QUIET   $host nop=1 trace=d.trc
CONF

run() {  # run COMMANDS...: output in $out, messages in $err
  printf '%s\r\n' "$@" >"$work/cmds.tal"
  out=$(cd "$work" && TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/cmds.tal" 2>"$work/err.txt")
  err=$(cat "$work/err.txt")
}
logs_on() {  # logs_on SESSION
  run -A "1 $1" "3 DEMO@TDEMO@E" "6 READY"
  grep -q "EHLLAPI returned length data: 82" <<<"$out" || fail "session $1 did not log on: $out $err"
}

# The first free name of the list, in TN3270E and in classic TN3270 (each run ends before the
# next, and gives LUC back).
logs_on A
grep -q "TN3270E IBM-3278-2-E LU LUC" "$work/host.log" || fail "A did not get LUC in TN3270E"
grep -q "LU LUA refused (DEVICE-IN-USE); asking for LU LUB" "$work/a.trc" || fail "a.trc: no LUA refusal"
grep -q "TN3270E mode, device IBM-3278-2-E LU LUC" "$work/a.trc" || fail "a.trc: no LUC"
logs_on B
grep -q "TN3270 IBM-3279-2-E LU LUC" "$work/host.log" || fail "B did not get LUC in classic TN3270"
grep -q "when asked for LU LUB; connecting again for LU LUC" "$work/b.trc" || fail "b.trc: no reconnect"
grep -q "TN3270 mode, terminal IBM-3279-2-E LU LUC" "$work/b.trc" || fail "b.trc: no LUC"
grep -q "WONT TN3270E" "$work/b.trc" || fail "b.trc: TN3270E was not refused"
grep -q "WILL TN3270E" "$work/b.trc" && fail "b.trc: TN3270E was offered with tn3270e=no"

# A list that runs out: return code 9 and every name with how it was refused.
run "1 C"
grep -q "EHLLAPI return code is 9, for command: 1 C" <<<"$out" || fail "C connected: $out"
grep -qF "none of the LUs LUA,LUX,LUB was given: LUA: DEVICE-IN-USE; LUX: INV-NAME; LUB: DEVICE-IN-USE, then closed the connection" <<<"$err" ||
  fail "C said: $err"
grep -q "^HLLAPERR: session C: " <<<"$err" || fail "C said: $err"

# nop=1: a session that waits three seconds sends NOPs, and the host's session stays.
run -A "1 D" "-W 00H00M03" "3 DEMO@TDEMO@E" "6 READY"
grep -q "EHLLAPI returned length data: 82" <<<"$out" || fail "D did not log on after its wait: $out $err"
grep -Eq '^[0-9:.]+ > NOP$' "$work/d.trc" || fail "d.trc: no NOP"
echo "all LU pool, tn3270e and nop cases passed"
