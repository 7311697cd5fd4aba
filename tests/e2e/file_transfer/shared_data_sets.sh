#!/usr/bin/env bash
# Two connections of one user share that user's data sets for the life of talvor-host: what
# one s3270 sends, another one (connected at the same time) gets back, and the other way
# round; a connection made after both have gone still lists them.
#
#   shared_data_sets.sh TALVOR_HOST S3270
set -uo pipefail
host_program=$1 s3270=$2
S3270_PROGRAM=$s3270
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"

start_host host
port=$port_host

printf 'from the first connection\n' >"$work/first.txt"
printf 'from the second connection\n' >"$work/second.txt"
logon=("Connect(127.0.0.1:$port)" 'Wait(30,InputField)' 'String("DEMO")' 'Tab()'
       'String("DEMO")' 'Enter()' 'Wait(30,InputField)')
transfer() {  # direction local host
  if [ "$1" = send ]; then
    echo "Transfer(direction=send,host=tso,mode=ascii,cr=auto,localfile=$2,hostfile=$3)"
  else
    echo "Transfer(direction=receive,host=tso,mode=ascii,cr=auto,exist=replace,localfile=$2,hostfile=$3)"
  fi
}

# The first connection stays open throughout.
s3270_start -model 3279-2
for step in "${logon[@]}"; do act "$step" || fail "first connection: $step"; done
act "$(transfer send "$work/first.txt" FIRST.TEXT)" || fail "first connection: send"

# A second connection of the same user, while the first is still logged on.
{
  printf '%s\n' "${logon[@]}"
  transfer receive "$work/first.back" FIRST.TEXT
  transfer send "$work/second.txt" SECOND.TEXT
  echo 'Quit()'
} | "$s3270" -model 3279-2 >"$work/second.out" 2>&1 || fail "second connection: $(cat "$work/second.out")"
grep -q '^error' "$work/second.out" && fail "second connection: $(cat "$work/second.out")"
cmp -s "$work/first.txt" "$work/first.back" || fail "the second connection does not get the first one's data set"

act "$(transfer receive "$work/second.back" SECOND.TEXT)" || fail "first connection: receive"
cmp -s "$work/second.txt" "$work/second.back" || fail "the first connection does not get the second one's data set"
s3270_quit

# Both have gone; the host keeps the data sets.
{
  printf '%s\n' "${logon[@]}"
  echo 'String("LISTCAT")'
  echo 'Enter()'
  echo 'Wait(30,Unlock)'
  echo 'Ascii()'
  echo 'Quit()'
} | "$s3270" -model 3279-2 >"$work/third.out" 2>&1 || fail "third connection: $(cat "$work/third.out")"
for name in DEMO.FIRST.TEXT DEMO.SECOND.TEXT; do
  grep -q "^data: *$name " "$work/third.out" || fail "LISTCAT of a later connection lacks $name: $(cat "$work/third.out")"
done
echo "shared data set checks complete"
