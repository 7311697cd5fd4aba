#!/usr/bin/env bash
# IND$FILE in ASCII mode on a double-byte page, cross-checked with s3270: a UTF-8 file with
# Japanese text that talvor sends (SEND_FILE) to talvor-host on cp930 comes back unchanged
# through s3270's Transfer(), and one that s3270 sends comes back unchanged through talvor's
# RECEIVE_FILE; both mean the same SO ... SI records on the host.
#
#   dbcs_transfer.sh TALVOR_HOST S3270 TALVOR
set -uo pipefail
host_program=$1 s3270=$2 talvor=$3
S3270_PROGRAM=$s3270
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"

start_host host --codepage 930
port=$port_host
printf 'A ASIA tn3270://127.0.0.1:%s codepage=930\n' "$port" >"$work/sessions.conf"
mkdir -p "$work/home"

printf 'ABC 日本語のテキスト\n漢字 かな カナ 123\n' >"$work/from-talvor.txt"
printf 'テスト ABC\n東京と大阪\n' >"$work/from-s3270.txt"

# talvor runs a command file in $work.
run_talvor() {
  printf '%s' "$1" >"$work/commands.tal"
  (cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= TALVOR_PIPE_DIR="$work/pipes" \
    TALVOR_SESSIONS="$work/sessions.conf" "$talvor" commands.tal) >"$work/talvor.out" 2>&1
}
logon='1 A\r\n3 DEMO@TDEMO@E\r\n4\r\n'

run_talvor "$(printf "${logon}"'90 "from-talvor.txt a:talvor.text ascii crlf"\r\n')"
grep -q "EHLLAPI return code is 3, for command: 90" "$work/talvor.out" ||
  fail "talvor's SEND_FILE: $(cat "$work/talvor.out")"

s3270_start -utf8 -codepage cp930 -model 3279-2
for step in "Connect(127.0.0.1:$port)" 'Wait(30,InputField)' 'String("DEMO\tDEMO\n")' \
            'Wait(30,InputField)'; do
  act "$step" || fail "s3270: $step"
done
act "Transfer(direction=receive,host=tso,mode=ascii,cr=auto,exist=replace,localfile=$work/talvor.back,hostfile=TALVOR.TEXT)" ||
  fail "s3270's receive"
cmp -s "$work/from-talvor.txt" "$work/talvor.back" ||
  fail "s3270 got back $(od -c "$work/talvor.back" | head -5)"
act "Transfer(direction=send,host=tso,mode=ascii,cr=auto,localfile=$work/from-s3270.txt,hostfile=S3270.TEXT)" ||
  fail "s3270's send"
s3270_quit

run_talvor "$(printf "${logon}"'91 "s3270.back a:s3270.text ascii crlf"\r\n')"
grep -q "EHLLAPI return code is 3, for command: 91" "$work/talvor.out" ||
  fail "talvor's RECEIVE_FILE: $(cat "$work/talvor.out")"
cmp -s "$work/from-s3270.txt" "$work/s3270.back" ||
  fail "talvor got back $(od -c "$work/s3270.back" | head -5)"
echo "double-byte transfers both ways complete"
