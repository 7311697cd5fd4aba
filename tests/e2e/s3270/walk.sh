#!/usr/bin/env bash
# s3270, an emulator written elsewhere (or the program $S3270_PROGRAM names), logs on to
# talvor-host over loopback and walks through the demo application: logon panel, READY
# commands, the profile form, LOGOFF.
#
#   walk.sh TALVOR_HOST tn3270e|classic MODEL plain|tls [DELAY_MS]
set -euo pipefail

host_program=$1 protocol=$2 model=$3 security=$4 delay=${5:-0}
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"

host_args=(--delay "$delay")
prefix=""
if [ "$security" = tls ]; then
  # A certificate for 127.0.0.1 made for this run only; s3270 verifies it against itself.
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" \
    2>/dev/null
  host_args+=(--tls-cert "$work/cert.pem" --tls-key "$work/key.pem")
  prefix="L:"
fi
[ "$protocol" = classic ] && prefix="N:$prefix"

start_host host "${host_args[@]}"
port=$port_host

s3270_args=(-model "3279-$model")
[ "$security" = tls ] && s3270_args+=(-cafile "$work/cert.pem")
s3270_start "${s3270_args[@]}"
enter() { must "Enter()"; must "Wait(30,Unlock)"; must "Ascii()"; }
command() { must "String(\"$1\")"; enter; }
cursor_at() { must "Query(Cursor)"; [ "$(tr -d '\n' <<<"$screen")" = "$1" ] || fail "cursor at $screen, not $1"; }

case $model in
  2) size="24 80" ;;
  4) size="43 80" ;;
  5) size="27 132" ;;
esac

must "Connect(${prefix}127.0.0.1:$port)"
must "Wait(30,InputField)"
must "Ascii()"
shows "TALVOR DEMONSTRATION HOST"
shows "User id  . . ."
shows "Password . . ."
shows "Screen ${size/ /x}"
must "Query(ScreenCurSize)"
[ "$(tr -d '\n' <<<"$screen")" = "$size" ] || fail "screen size $screen, not $size"
cursor_at "7 16"

# A wrong pair: a message, and the fields stay as typed.
must 'String("demo")'
must "Tab()"
must 'String("nope")'
enter
shows "DEMO002E User id or password not valid."
shows "User id  . . . demo"
grep -qF "nope" <<<"$screen" && fail "the password shows on the screen"
cursor_at "7 16"
must "EraseEOF()"
must 'String("DEMO")'
must "Tab()"
must "EraseEOF()"
must 'String("DEMO")'
enter
shows "DEMO005I DEMO logged on at"
shows "READY"

command "time"
shows "DEMO010I TIME-"
command "listcat"
shows "IN CATALOG: CATALOG.DEMO.USERCAT"
shows "DEMO.JCL.CNTL"
command "echo Hello from s3270"
shows " Hello from s3270"
command "frobnicate now"
shows "DEMO020E Command FROBNICATE not found."
command "screen"
shows "DEMO040I Screen ${size/ /x}"

command "profile"
shows "TALVOR PROFILE"
shows "Department . . . . ."
cursor_at "5 22"
must 'String("Ada Lovelace")'
must "Tab()"
cursor_at "6 22"
must 'String("12A")'        # s3270 types letters into a numeric field; the host refuses them
must "Tab()"
cursor_at "7 22"
must 'String("4711")'
must "Tab()"
cursor_at "8 22"
must 'String("DEMO")'
enter
shows "DEMO031E Department must be numeric."
cursor_at "6 22"
must "EraseEOF()"
must 'String("42")'
enter
shows "DEMO034I Profile saved."
shows "Ada Lovelace"
shows "Department . . . . . 42"
# A protected label refuses input: s3270 reports an operator error.
must "MoveCursor(3,5)"
act 'String("x")' && fail "typing into a protected field was accepted"
grep -qF "Keyboard locked" <<<"$screen" || fail "no keyboard lock on a protected field: $screen"
must "Reset()"
must "PF(3)"
must "Wait(30,Unlock)"
must "Ascii()"
shows "READY"

command "logoff"
shows "DEMO003I DEMO logged off."
shows "TALVOR DEMONSTRATION HOST"
must "Disconnect()"
echo "walk complete: $protocol model $model $security"
