#!/usr/bin/env bash
# s3270, an emulator written elsewhere, sends files to the demo host with IND$FILE and takes
# them back: text and binary, both directions, byte for byte. Also checks that LISTCAT shows
# what was stored.
# Usage: s3270_transfer.sh TALVOR_HOST S3270
set -euo pipefail
host_program=$1
s3270=$2

work=$(mktemp -d)
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The host says where it listens on its first line.
coproc HOST { exec "$host_program" --listen 127.0.0.1:0 2>"$work/host.log"; }
host_pid=$HOST_PID
read -r -t 60 first <&"${HOST[0]}"
port=${first##*:}
[[ $first == "listening on "* && -n $port ]] || { echo "no listening line: $first" >&2; exit 1; }

# Test files: text lines with brackets and national characters of code page 037 (s3270 reads
# text files as UTF-8), every byte value, one byte, empty, and a few megabytes.
printf 'first line\nsecond [with] {braces} and $ signs\n\nlast \xc3\xa9t\xc3\xa9 line\n' >"$work/text.txt"
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 64)' >"$work/all.bin"
printf 'x' >"$work/one.bin"
: >"$work/empty.bin"
python3 -c 'print("z" * 500)' >"$work/long.txt"
printf 'cms line\n' >"$work/cms.txt"
python3 -c 'import random,sys; r=random.Random(7); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(3*1024*1024)))' >"$work/big.bin"

script="$work/script"
{
  echo "Connect(127.0.0.1:$port)"
  echo 'Wait(InputField)'
  echo 'String("DEMO")'
  echo 'Tab()'
  echo 'String("DEMO")'
  echo 'Enter()'
  echo 'Wait(InputField)'
  echo "Transfer(direction=send,host=tso,mode=ascii,cr=auto,localfile=$work/text.txt,hostfile=TEXT.DATA)"
  echo "Transfer(direction=receive,host=tso,mode=ascii,cr=auto,exist=replace,localfile=$work/text.back,hostfile=TEXT.DATA)"
  # Allocation options as s3270 writes them for TSO, and the CMS name form.
  echo "Transfer(direction=send,host=tso,mode=ascii,cr=auto,localfile=$work/long.txt,hostfile=LONG.TEXT,recfm=fixed,lrecl=500,blksize=5000,allocation=tracks,primaryspace=5,secondaryspace=1)"
  echo "Transfer(direction=receive,host=tso,mode=ascii,cr=auto,exist=replace,localfile=$work/long.back,hostfile=LONG.TEXT)"
  echo "Transfer(direction=send,host=vm,mode=ascii,cr=auto,localfile=$work/cms.txt,\"hostfile=cms text a\")"
  echo "Transfer(direction=receive,host=vm,mode=ascii,cr=auto,exist=replace,localfile=$work/cms.back,\"hostfile=cms text a\")"
  for f in all one empty big; do
    echo "Transfer(direction=send,host=tso,mode=binary,localfile=$work/$f.bin,hostfile=$f.bin)"
    echo "Transfer(direction=receive,host=tso,mode=binary,exist=replace,localfile=$work/$f.back,hostfile=$f.bin)"
  done
  echo 'Clear()'
  echo 'String("LISTCAT")'
  echo 'Enter()'
  echo 'Ascii()'
  echo 'Quit()'
} >"$script"

LC_ALL=C.UTF-8 "$s3270" -model 3279-2 <"$script" >"$work/s3270.out" 2>&1 || { cat "$work/s3270.out"; exit 1; }
if grep -q '^error' "$work/s3270.out"; then
  cat "$work/s3270.out" >&2
  exit 1
fi

status=0
for pair in text.txt:text.back long.txt:long.back cms.txt:cms.back all.bin:all.back one.bin:one.back empty.bin:empty.back big.bin:big.back; do
  sent=$work/${pair%%:*}
  back=$work/${pair##*:}
  if ! cmp "$sent" "$back"; then
    echo "FAILED: $pair differ" >&2
    status=1
  fi
done
for name in DEMO.TEXT.DATA DEMO.ALL.BIN DEMO.BIG.BIN "CMS TEXT A"; do
  grep -q "^data: *$name " "$work/s3270.out" || { echo "FAILED: LISTCAT does not show $name" >&2; status=1; }
done
grep -q "^data: *DEMO.LONG.TEXT  *RECFM-F LRECL-500 RECORDS-1 " "$work/s3270.out" ||
  { echo "FAILED: LISTCAT does not show DEMO.LONG.TEXT as RECFM F LRECL 500" >&2; status=1; }
[ $status -eq 0 ] || cat "$work/s3270.out" "$work/host.log" >&2
exit $status
