#!/usr/bin/env bash
# A script drives a session the agent shares while a person watches it in talvor-term: the
# script's keys show in the terminal, the person takes over (the script's next keys wait),
# types, and hands back, and the script's keys go; Disconnect leaves the person's session up.
# With share=yes and no agent running, the script's Connect starts one, which the terminal
# then joins. A transfer on such a session runs in the agent with the script's files.
#
#   shared_session_test.sh TALVOR_TERM TALVOR_HOST CASE TALVOR_AGENT TALVOR_S3270
source "$(dirname "$0")/../term/term_common.sh" "$@"
s3270_program=$talvor_program

# talvor-s3270 reading its actions from a FIFO the test writes into (descriptor 7).
start_script() {
  rm -f "$work/actions"
  mkfifo "$work/actions"
  "$s3270_program" -model 2 <"$work/actions" >"$work/script.out" 2>"$work/script.err" &
  script_pid=$!
  exec 7>"$work/actions"
  answers=0
}
answered() { [ "$(grep -cx 'ok\|error' "$work/script.out")" -ge "$1" ]; }
# Sends one action line and waits for its answer, which must be ok.
act() {
  printf '%s\n' "$1" >&7
  answers=$((answers + 1))
  eventually answered "$answers" ||
    fail "no answer to $1: $(cat "$work/script.out" "$work/script.err")"
  [ "$(grep -x 'ok\|error' "$work/script.out" | tail -1)" = ok ] ||
    fail "$1 failed: $(tail -5 "$work/script.out")"
}
script_ended() { ! kill -0 "$script_pid" 2>/dev/null; }

start_host
shared_setup
case $case_name in
  watch)
    start_term 80 27 A
    logon
    start_script
    act "Connect(A)"
    wait_for "talvor-s3270[$script_pid]"
    act 'String("echo from the script\n")'
    wait_for_line "from the script"
    # The person takes over: the script's keys wait until the hand-back.
    keys C-a t
    wait_for "TAKEN OVER here"
    printf '%s\n' 'String("echo after the hand-back\n")' >&7
    answers=$((answers + 1))
    keys "echo from the person" Enter
    wait_for_line "from the person"
    not_shows "echo after the hand-back"
    answered "$answers" && fail "the script's keys went while the session was taken over"
    keys C-a g
    wait_for_line "after the hand-back"
    eventually answered "$answers" || fail "String did not end after the hand-back"
    # The script reads what the person typed; its status line shows the session's host.
    act "Ascii()"
    grep -qF "data:  from the person" "$work/script.out" || fail "Ascii missed the person's line"
    grep -qE "^U F U C\(127\.0\.0\.1\) I 2 24 80 " "$work/script.out" ||
      fail "status line: $(grep -E '^[UL] ' "$work/script.out" | tail -1)"
    # Disconnect leaves the session to the person, who goes on with it.
    act "Disconnect()"
    act "Query(Host)"
    wait_gone "talvor-s3270[$script_pid]"
    keys "echo still here" Enter
    wait_for_line "still here"
    act "Quit()"
    eventually script_ended || fail "talvor-s3270 did not end after Quit"
    ;;

  start)
    printf 'A DEMO tn3270://127.0.0.1:%s share=yes\n' "$port" >"$work/sessions.conf"
    start_script
    act "Connect(A)"
    holds_shared_a() { "$agent_program" --list | grep -qF "A  A DEMO tn3270://127.0.0.1:$port share=yes  (connected)"; }
    eventually holds_shared_a || fail "no agent holds session A: $("$agent_program" --list)"
    # (The terminal's tmux server must not hold the script's input open.)
    start_term 80 27 A 7>&-
    wait_for "TALVOR DEMONSTRATION HOST"
    act 'String("demo\tDEMO\n")'
    wait_for "READY"
    exec 7>&-
    eventually script_ended || fail "talvor-s3270 did not end at the end of its input"
    # The agent keeps the session for the person.
    keys "echo after the script" Enter
    wait_for_line "after the script"
    ;;
  transfer)
    # A transfer on the agent's session runs in the agent, with the script's files.
    printf 'A DEMO tn3270://127.0.0.1:%s share=yes\n' "$port" >"$work/sessions.conf"
    printf 'first line\nsecond line\n' >"$work/up.txt"
    start_script
    act "Connect(A)"
    act 'String("demo\tDEMO\n")'
    act "Transfer(Direction=send,LocalFile=$work/up.txt,HostFile=SHARED.TXT)"
    act "Transfer(Direction=receive,LocalFile=$work/down.txt,HostFile=SHARED.TXT)"
    cmp -s "$work/up.txt" "$work/down.txt" ||
      fail "the file came back otherwise: $(od -c "$work/down.txt" | head -5)"
    act "Ascii(0,0,24,80)"
    grep -qF "TRANS03 File transfer complete" "$work/script.out" ||
      fail "no closing message on the screen: $(tail -30 "$work/script.out")"
    exec 7>&-
    eventually script_ended || fail "talvor-s3270 did not end at the end of its input"
    ;;
esac
echo "shared session ($case_name): pass"
