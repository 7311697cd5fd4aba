#!/usr/bin/env bash
# A session recorded once is served back as a host: s3270 walks the demo host through
# talvor-host --record, then walks talvor-host --replay of that recording with the demo host
# gone, and sees every screen the same (the passwords masked in the file and matched); a walk
# that types something else gets the departure screen, and the host's log says what was
# expected and what came.
#
#   s3270_replay.sh TALVOR_HOST tn3270e|classic
set -euo pipefail

host_program=$1 protocol=$2
work=$(mktemp -d)
host_pid="" demo_pid=""
source "$(dirname "$0")/../../support/s3270_driver.sh"
cleanup() {
  [ -n "$s3270_pid" ] && kill "$s3270_pid" 2>/dev/null || true
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$host_pid" ] && wait "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- last screen:" >&2; printf '%s\n' "$screen" >&2
  echo "--- host log:" >&2; cat "$work/host.err" >&2 || true
  echo "--- recording:" >&2; cat "$work/walk.rec" >&2 || true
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
  must 'String("DEMO\tNOTIT\n")'; must "Wait(30,Unlock)"; snap
  must 'EraseInput()'
  must 'String("DEMO\tDEMO\n")'; must "Wait(30,Unlock)"; snap
  must 'String("listcat\n")'; must "Wait(30,Unlock)"; snap
  must 'String("profile\n")'; must "Wait(30,Unlock)"; snap
  must 'PF(3)'; must "Wait(30,Unlock)"; snap
  # LOGOFF brings the logon panel back; the session is closed from this side.
  must 'String("logoff\n")'; must "Wait(30,Unlock)"
  s3270_quit
}

# Record the walk against the demo host.
start_host
demo_pid=$host_pid
start_host --record "$work/walk.rec" --upstream "tn3270://127.0.0.1:$port"
walk "$work/live"
for _ in $(seq 300); do grep -qF "; recording in $work/walk.rec" "$work/host.err" && break; sleep 0.1; done
stop_host
kill "$demo_pid"; wait "$demo_pid" 2>/dev/null || true; demo_pid=""
grep -qF "READY" "$work/live/3" || fail "the walk did not log on: $(cat "$work/live/3")"
[ "$(grep -c '^client .* \*$' "$work/walk.rec")" = 2 ] || fail "both passwords should be marks"

# The recording checks sound, and its screens are the ones the walk saw.
"$host_program" --check "$work/walk.rec" >"$work/check.out" 2>"$work/check.err" ||
  fail "--check: $(cat "$work/check.err")"
grep -qF "TALVOR DEMONSTRATION HOST" "$work/check.out" || fail "--check shows no logon panel"

# A damaged copy is refused with its line, by --check and by --replay.
awk '/^client .* 7D/ && !done { sub(/ 7D/, " 7G"); done = 1 } { print }' "$work/walk.rec" >"$work/bad.rec"
bad_line=$(grep -n '^client .* 7G' "$work/bad.rec" | cut -d: -f1)
"$host_program" --check "$work/bad.rec" >/dev/null 2>"$work/check.err" && fail "--check took bad.rec"
grep -qx "talvor-host: $work/bad.rec: line $bad_line: bad hex digit 'G'" "$work/check.err" ||
  fail "--check said: $(cat "$work/check.err")"
"$host_program" --replay "$work/bad.rec" --listen 127.0.0.1:0 >/dev/null 2>"$work/check.err" &&
  fail "--replay took bad.rec"
grep -qF "$work/bad.rec: line $bad_line: bad hex digit 'G'" "$work/check.err" ||
  fail "--replay said: $(cat "$work/check.err")"
# Its marks cannot be matched byte for byte.
"$host_program" --replay "$work/walk.rec" --strict --listen 127.0.0.1:0 >/dev/null \
  2>"$work/check.err" && fail "--strict took a recording with marks"
grep -qF "a marked field cannot be matched byte for byte (--strict)" "$work/check.err" ||
  fail "--strict said: $(cat "$work/check.err")"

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
shows "Expected: Enter cursor(9,22) SBA(8,17) 'DEMO' SBA(9,17) *"
shows "Came: Enter cursor(9,23) SBA(8,17) 'alice' SBA(9,17) (hidden)"
s3270_quit
for _ in $(seq 300); do grep -q "departed from" "$work/host.err" && break; sleep 0.1; done
grep -qF "departed from $work/walk.rec at line" "$work/host.err" || fail "no departure in the log"
grep -qF "came Enter cursor(9,23) SBA(8,17) 'alice'" "$work/host.err" || fail "log lacks what came"
echo "replay walk complete"
