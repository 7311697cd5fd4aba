#!/usr/bin/env bash
# The operator's keyboard in talvor-term on a session the agent holds: RESERVE refusing the
# person's keys until the program lets go (however it does), the take-over key forcing RESERVE
# off and holding a program's keys until the hand-back key, and a terminal that vanishes while
# it holds the take-over handing back; a transfer waiting for the keyboard keeping its command
# back while a person has taken over.
#
#   takeover_test.sh TALVOR_TERM TALVOR_HOST CASE TALVOR_AGENT TALVOR
source "$(dirname "$0")/term_common.sh" "$@"

# A talvor that reads its commands from a FIFO the test writes into (descriptor 7).
start_driver() {
  rm -f "$work/commands"
  mkfifo "$work/commands"
  "$talvor_program" <"$work/commands" >"$work/driver.out" 2>&1 &
  driver_pid=$!
  exec 7>"$work/commands"
}
driver_ended() { ! kill -0 "$driver_pid" 2>/dev/null; }
# Waits (up to 30 s) until the driver has ended; its exit status in driver_status.
wait_driver() {
  eventually driver_ended || fail "talvor did not end: $(cat "$work/driver.out")"
  wait "$driver_pid"
  driver_status=$?
}
term_pid() {
  local runner
  runner=$(tmux -L "$socket" display -p -t t '#{pane_pid}')
  ps -o pid= --ppid "$runner" | tr -d ' '
}

start_host
shared_setup
start_term 80 27 A
logon

case $case_name in
  reserve)
    # Each way a program lets go of RESERVE gives the person the keyboard back: RELEASE,
    # DISCONNECT_PS, RESET_SYSTEM, START_KEY_INTERCEPT, a CONNECT_PS to another session, the
    # program's end, and kill -9.
    printf 'A DEMO tn3270://127.0.0.1:%s\nB OTHER demo:\n' "$port" >"$work/sessions.conf"
    n=0
    for ending in '12' '2' '21' '50 "AD" 32' '1 B' 'EXIT' 'kill'; do
      n=$((n + 1))
      start_driver
      printf '1 A\r\n11\r\n' >&7
      wait_for "X Reserved"
      wait_for "talvor[$driver_pid] WRITE_SUPER RESERVE"
      keys "echo refused$n" Enter
      wait_for "reserved: key not sent"
      if [ "$ending" = kill ]; then
        kill -9 "$driver_pid"
      else
        printf '%s\r\n' "$ending" >&7
      fi
      wait_gone "X Reserved"
      not_shows "refused$n"
      # The keyboard is the person's again (once the intercepting program has gone, the keys
      # reach the host again too).
      case $ending in
        50*)
          exec 7>&-
          wait_driver
          ;;
      esac
      keys "echo typed$n" Enter
      wait_for " typed$n"
      case $ending in
        50*) ;;
        *)
          exec 7>&-
          wait_driver
          ;;
      esac
      [ "$ending" = kill ] || [ "$driver_status" = 0 ] ||
        fail "the run ending with $ending failed: $(cat "$work/driver.out")"
    done
    ;;

  wait)
    # The program holds RESERVE and waits for a text before it sends a command; the person
    # takes over, which ends RESERVE, types what the program waits for, and the program's keys
    # wait until the person hands back.
    start_driver
    printf '1 A\r\n11\r\n3 "echo program@E" 15 0 HANDOFF\r\n12\r\nEXIT\r\n' >&7
    exec 7>&-
    wait_for "X Reserved"
    keys C-a t
    wait_gone "X Reserved"
    wait_for "TAKEN OVER here | talvor[$driver_pid] WRITE_SUPER"
    status_shows "^a g hands back"
    not_shows "WRITE_SUPER RESERVE"
    keys "echo HANDOFF" Enter
    wait_for " HANDOFF"
    # The program has seen its text, and its command waits for the hand-back.
    wait_for "talvor[$driver_pid] WRITE_SUPER WAITING"
    "$agent_program" --list | grep -qF "$driver_pid  talvor  WRITE_SUPER  WAITING FOR THE HAND-BACK" ||
      fail "the listing does not show talvor waiting: $("$agent_program" --list)"
    not_shows "echo program"
    kill -0 "$driver_pid" 2>/dev/null || fail "talvor ended while taken over: $(cat "$work/driver.out")"
    keys C-a g
    wait_for " program"
    wait_gone "TAKEN OVER"
    not_shows "WAITING"
    status_shows "handed back to the programs"
    wait_driver
    [ "$driver_status" = 0 ] || fail "the command file failed: $(cat "$work/driver.out")"
    # A second terminal while the first holds the take-over: X Taken, its keys refused.
    keys C-a t
    wait_for "TAKEN OVER here"
    second_term 80 27 A
    wait_for_in_second "X Taken"
    wait_for_in_second "TAKEN OVER by talvor-term["
    # (The status line is too full for the message: the bell says it.)
    keys_in_second x
    wait_bells 1
    keys_in_second C-a t
    wait_bells 2
    keys_in_second x
    wait_bells 3
    tmux -L "$socket-2" capture-pane -p -t t | grep -q "READY x" && fail "a key of the second terminal was sent"
    keys C-a g
    wait_gone "TAKEN OVER"
    ;;

  vanish)
    # A terminal killed while it holds the take-over hands back: the program's keys go. A
    # program connecting to a session taken over hears 5, and so does its RESERVE.
    keys C-a t
    wait_for "TAKEN OVER here"
    start_driver
    printf '1 A\r\n11\r\n3 "echo program@E"\r\nEXIT\r\n' >&7
    exec 7>&-
    wait_for "talvor[$driver_pid] WRITE_SUPER"
    # Its RESERVE has been refused before the terminal goes; its SENDKEY comes next.
    eventually grep -qF "for command: 11" "$work/driver.out"
    sleep 1
    not_shows "echo program"
    not_shows "RESERVE"
    kill -9 "$(term_pid)"
    wait_driver
    [ "$driver_status" = 0 ] || fail "the command file failed: $(cat "$work/driver.out")"
    for command in 1 11; do
      grep -qF "return code is 5, for command: $command" "$work/driver.out" ||
        fail "command $command did not answer 5: $(cat "$work/driver.out")"
    done
    grep -qF "for command: 3" "$work/driver.out" && fail "SENDKEY failed: $(cat "$work/driver.out")"
    tmux -L "$socket" kill-server
    start_term 80 27 A
    wait_for " program"
    not_shows "TAKEN OVER"
    ;;

  transfer)
    # A transfer the agent has taken on while the keyboard was locked keeps its IND$FILE
    # command back while a person has taken over, even once the person frees the keyboard,
    # and types it after the hand-back.
    keys Up x
    wait_for "X PROT"
    printf 'sent by the program\n' >"$work/sent"
    start_driver
    # The unknown option's answer marks the moment before SEND_FILE goes to the agent.
    printf '1 A\r\n9 "NORESET"\r\n9 "MARK"\r\n90 "%s a:taken"\r\nEXIT\r\n' "$work/sent" >&7
    exec 7>&-
    eventually grep -qF 'for command: 9 "MARK"' "$work/driver.out" ||
      fail "talvor did not come to SEND_FILE: $(cat "$work/driver.out")"
    sleep 1
    keys C-a t
    wait_for "TAKEN OVER here"
    # (A command typed now would meet the protected cursor position and lock it again.)
    keys C-r
    wait_gone "X PROT"
    # Back to the command line, where the program's command goes once handed back.
    keys Home
    wait_cursor "1,2"
    sleep 1
    not_shows 'IND$FILE'
    driver_ended && fail "talvor ended while taken over: $(cat "$work/driver.out")"
    keys C-a g
    wait_driver
    grep -qF 'return code is 3, for command: 90' "$work/driver.out" ||
      fail "the transfer did not complete: $(cat "$work/driver.out")"
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "ok $case_name"
