#!/usr/bin/env bash
# What a person's terminal costs the agent and the machine on a shared session: the List
# exchanges (the listing of the session's programs, asked of the agent) per typed character
# and per Enter the host answers, counted from talvor-term's sendmsg calls under strace; and the
# wake-ups of talvor-term and of the agent over 10 s of an idle session, from their threads'
# voluntary context switches.
#
#   bench/terminal_events_bench.sh TALVOR_TERM TALVOR_HOST TALVOR_AGENT
term=$(realpath "$1") host=$(realpath "$2") agent=$(realpath "$3")
source "$(dirname "$0")/../tests/e2e/term/term_common.sh" "$term" "$host" bench "$agent"
command -v strace >/dev/null || { echo "terminal events: strace is needed"; exit 1; }

# The Lists talvor-term has sent: each message's first byte is its type, 10 for List.
lists() { grep -c 'sendmsg(.*iov_base="\\x0a' "$work/trace" 2>/dev/null || true; }
# The voluntary context switches of every thread of a process, summed.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'
}
# The pid of the program a run.sh window started (the last one noted).
term_pid() { tail -n 1 "$work/term.pids"; }

start_host
shared_setup
printf 'A DEMO tn3270://127.0.0.1:%s share=yes\n' "$port" >"$work/sessions.conf"

# Lists per key and per host answer, under strace.
cat >"$work/traced-term" <<TRACED
#!/bin/sh
exec strace -qq -xx -s 1 -e trace=sendmsg -e signal=none -o "$work/trace" "$term" "\$@"
TRACED
chmod +x "$work/traced-term"
term_program=$work/traced-term
start_term 80 27 A
logon
sleep 1
before=$(lists)
text="echo $(printf 'x%.0s' $(seq 35))"
keys=${#text}
for i in $(seq 0 $((keys - 1))); do
  was=$(cursor)
  keys -l "${text:$i:1}"
  eventually eval '[ "$(cursor)" != "$was" ]' || fail "the cursor stayed at $was"
done
sleep 1
typed=$(($(lists) - before))
keys Enter
wait_for_line "${text#echo }"
before=$(lists)
enters=20
for i in $(seq "$enters"); do
  keys "echo n$i" Enter
  wait_for_line "n$i"
done
sleep 1
answered=$(($(lists) - before))
keys C-a q
wait_exit
tmux -L "$socket" kill-server 2>/dev/null

# Wake-ups over 10 s of a terminal that watches an idle session, and of the agent holding it.
rm -f "$work/status" "$work/term.pids"
term_program=$term
start_term 80 27 A
wait_for "READY"
# Past the few seconds the status line shows at the start.
sleep 6
tpid=$(term_pid)
# This run's agent: the talvor-agent whose pipe directory is this run's.
apid=""
for p in $(pgrep -u "$(id -u)" -x talvor-agent); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "TALVOR_PIPE_DIR=$TALVOR_PIPE_DIR" && apid=$p
done
[ -n "$apid" ] || fail "no agent of this run"
t0=$(switches "$tpid") a0=$(switches "$apid")
sleep 10
t1=$(switches "$tpid") a1=$(switches "$apid")
keys C-a q
wait_exit

awk -v typed="$typed" -v keys="$keys" -v answered="$answered" -v enters="$enters" \
  -v term=$((t1 - t0)) -v agent=$((a1 - a0)) 'BEGIN {
  printf "terminal events: List exchanges per typed character   %6.2f\n", typed / keys
  printf "terminal events: List exchanges per Enter answered    %6.2f\n", answered / enters
  printf "terminal events: idle talvor-term wake-ups in 10 s    %6d\n", term
  printf "terminal events: idle talvor-agent wake-ups in 10 s   %6d\n", agent
}'
