#!/usr/bin/env bash
# The key intercept and the close intercept as a person at talvor-term meets them: a talvor
# run on a pipe of commands intercepts the session the person types in (helpers in
# term_common.sh).
#
#   intercept_test.sh TALVOR_TERM TALVOR_HOST CASE TALVOR_AGENT TALVOR
source "$(dirname "$0")/term_common.sh" "$@"

# A talvor run that takes its commands from a pipe, on session A; send sends it lines.
start_program() {
  mkfifo "$work/commands"
  "$talvor_program" <"$work/commands" >"$work/program.out" 2>&1 &
  program_pid=$!
  exec 7>"$work/commands"
  send '1 A'
}
send() { printf '%s\r\n' "$@" >&7; }
end_program() {
  send EXIT
  exec 7>&-
  wait "$program_pid" || fail "the talvor run failed: $(cat "$work/program.out")"
}
# Waits until the run's replies hold a text N times (once by default).
replied() { [ "$(grep -acF -- "$1" "$work/program.out")" -ge "$2" ]; }
wait_reply() {
  local count=${2:-1}
  eventually replied "$1" "$count" ||
    fail "the talvor run never answered \"$1\" $count times: $(cat -v "$work/program.out")"
}
# Waits until the run has carried out every command sent before: CONVERT_POS_ROW_COL always
# reports, and each of these calls names a position of its own.
synced=0
sync_program() {
  synced=$((synced + 1))
  send "99 \"AP\" 0 $synced"
  wait_reply "for command: 99 \"AP\" 0 $synced"$'\r'
}

start_host
shared_setup
start_term 80 27 A
logon
start_program
wait_for "talvor[$program_pid] WRITE_SUPER"

case $case_name in
  keys)
    # All keys: what the person types goes to GET_KEY, in SENDKEY's form, not to the host.
    send '50 "AL" 32'
    wait_for "talvor[$program_pid] WRITE_SUPER INTERCEPT"
    # One program per session intercepts: a second one is told who does.
    printf '9 "SUPER_WRITE" 11\r\n1 A\r\n50 "AL" 32\r\nEXIT\r\n' >"$work/second.tal"
    "$talvor_program" "$work/second.tal" >"$work/second.out" 2>&1
    grep -qF "return code is 9, for command: 50" "$work/second.out" &&
      grep -qF "talvor[$program_pid] intercepts the keys" "$work/second.out" ||
      fail "a second intercept was not refused: $(cat "$work/second.out")"
    keys z q @ Tab F3 F11 C-a 1 C-a a Enter
    for _ in $(seq 9); do send '51 "A" 8'; done
    for key in AAz AAq AM@@ AM@T AM@3 AM@b AM@x AM@A@Q AM@E; do wait_reply "$key"; done
    not_shows "zq"
    # A rejected key rings the terminal's bell.
    rung=$(bells)
    send '52 "AR" 2'
    wait_bells $((rung + 1))
    send '52 "AA" 2'
    # With no key queued and NWAIT, GET_KEY answers 25 at once.
    send '9 "NWAIT" 5' '51 "A" 8'
    wait_reply "EHLLAPI return code is 25"
    # AID keys only: the other keys reach the host as usual, the AID keys the program.
    send '53 "A" 1' '9 "TWAIT" 5' '50 "AD" 32'
    sync_program
    wait_for "talvor[$program_pid] WRITE_SUPER INTERCEPT"
    keys time Enter
    wait_for "time"
    send '51 "A" 8'
    wait_reply "AM@E" 2
    not_shows "DEMO010I"
    # Stopped: the keys go to the host again.
    send '53 "A" 1'
    wait_gone "INTERCEPT"
    keys Enter
    wait_for "DEMO010I TIME-"
    end_program
    ;;

  overflow)
    # A queue of 32 bytes holds ten keys: the eleventh and twelfth are lost, and GET_KEY says
    # so once before the ten.
    send '50 "AD" 32' '9 "NWAIT" 5'
    wait_for "INTERCEPT"
    keys F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 zz
    # Characters reach the host: once they show, the twelve keys before them were taken.
    wait_for "zz"
    for _ in $(seq 12); do send '51 "A" 8'; done
    wait_reply "EHLLAPI return code is 31"
    wait_reply "AM@/"
    for key in AM@1 AM@2 AM@3 AM@4 AM@5 AM@6 AM@7 AM@8 AM@9 AM@a; do wait_reply "$key"; done
    wait_reply "EHLLAPI return code is 25"
    grep -aqF "AM@b" "$work/program.out" && fail "a lost key came back: $(cat -v "$work/program.out")"
    # The program's end ends its intercept: the keys reach the host again.
    end_program
    wait_gone "INTERCEPT"
    keys C-a u time Enter
    wait_for "DEMO010I TIME-"
    ;;

  close)
    # While the program intercepts the close, the close key closes nothing; the terminal says
    # who holds it, and the program hears of it once.
    send '41 "A" 1'
    send '42 "A" 1'
    sync_program
    wait_for "CLOSE INTERCEPT"
    "$agent_program" --list | grep -qF "$program_pid  talvor  WRITE_SUPER  CLOSE INTERCEPT" ||
      fail "the listing does not show the close intercept: $("$agent_program" --list)"
    keys C-a x
    wait_for "close the session? programs use it: talvor[$program_pid] (y/n)"
    keys y
    wait_for "the session stays open: talvor[$program_pid] intercepts the close"
    send '42 "A" 1' '42 "A" 1'
    wait_reply "EHLLAPI return code is 26"
    keys "echo open" Enter
    wait_for " open"
    [ "$(grep -acF "return code is 26" "$work/program.out")" = 1 ] ||
      fail "26 came more than once: $(cat -v "$work/program.out")"
    # Stopped: the close key closes the session.
    send '43 "A" 1'
    send '42 "A" 1'
    wait_reply "EHLLAPI return code is 8, for command: 42"
    "$agent_program" --list | grep -qF "CLOSE INTERCEPT" && fail "the close intercept stays listed"
    keys C-a x
    wait_for "(y/n)"
    keys y
    wait_exit
    [ "$(cat "$work/status")" = 0 ] || fail "close ended with $(cat "$work/status")"
    end_program
    "$agent_program" --list | grep -qF "A  A DEMO" && fail "the session is still open"
    ;;

  close_forced)
    # talvor-agent --close is an administrator's command: it closes the session whatever the
    # programs intercept, and they learn the session stopped.
    send '41 "A" 1'
    send '42 "A" 1'
    sync_program
    "$agent_program" --close A || fail "--close failed"
    wait_for "X Not connected"
    wait_for "closed by talvor-agent --close"
    send '42 "A" 1'
    wait_reply "EHLLAPI return code is 12"
    end_program
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "ok $case_name"
