#!/usr/bin/env bash
# talvor-s3270 logs on to the built-in demo host (demo:), from the command line and by Connect,
# through the same driver as s3270.
#
#   demo_host.sh TALVOR_S3270
set -euo pipefail

export S3270_PROGRAM=$1
source "$(dirname "$0")/../../support/s3270_driver.sh"
cleanup() { [ -n "$s3270_pid" ] && kill "$s3270_pid" 2>/dev/null || true; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- last screen:" >&2; printf '%s\n' "$screen" >&2
  exit 1
}
status=""
# Runs one action and keeps its status line in $status.
acts() {
  echo "$1" >&"${S3270[1]}"
  screen="" status=""
  local reply
  while IFS= read -r -t 120 reply <&"${S3270[0]}"; do
    case "$reply" in
      ok) return 0 ;;
      error) return 1 ;;
      data:*) screen+="${reply#data: }"$'\n' ;;
      *) status=$reply ;;
    esac
  done
  fail "no answer to $1"
}

s3270_start -model 2 demo:
must "Wait(30,InputField)"
must "Ascii()"
shows "TALVOR DEMONSTRATION HOST"
acts "Query(Host)" || fail "Query(Host) failed"
acts "Enter()" || fail "Enter failed"
[[ "$status" == "U F U C(demo) I 2 24 80 "* ]] || fail "status line: $status"
must 'String("DEMO\tDEMO\n")'
must "Ascii(1,0,7)"
shows "READY"
must "Disconnect()"
acts "Query(Host)" && [[ "$status" == "L F U N N "* ]] || fail "after Disconnect: $status"
must "Connect(demo:)"
must "Ascii(0,0,30)"
shows "TALVOR DEMONSTRATION HOST"
s3270_quit

# A session of the table: its line's model, not the program's.
table=$(mktemp)
printf 'A DEMO demo: model=3279-5\n' >"$table"
answers=$(printf 'Connect(A)\nQuery(Model)\nQuery(ScreenCurSize)\n' |
  TALVOR_SESSIONS="$table" TALVOR_SHARE=no "$S3270_PROGRAM" -model 2)
rm -f "$table"
for want in "data: IBM-3279-5" "data: 27 132" "U F U C(demo) I 5 27 132 7 16 0x0 .*"; do
  grep -qx "$want" <<<"$answers" || { screen=$answers; fail "session A: no \"$want\""; }
done

# -trace writes the data stream to the -tracefile (or s3270's /tmp/x3trc.PID).
trace=$(mktemp)
printf 'Wait(30,InputField)\nQuit()\n' | "$S3270_PROGRAM" -trace -tracefile "$trace" demo: >/dev/null ||
  fail "the traced run failed"
grep -qF "WILL TN3270E" "$trace" || { screen=$(cat "$trace"); rm -f "$trace"; fail "no trace"; }
rm -f "$trace"
echo "demo host walk complete"
