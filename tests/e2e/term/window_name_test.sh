#!/usr/bin/env bash
# Window names on a shared session, under tmux (helpers in term_common.sh): a program's
# CHANGE_WINDOW_NAME becomes the title of the terminals attached (tmux keeps it as the pane's
# title), its CHANGE_SWITCH_NAME the name on their status line; escape sequences in a name
# reach no terminal; PM_WINDOW_STATUS reports the window visible while a terminal shows it.
#
#   window_name_test.sh TALVOR_TERM TALVOR_HOST CASE TALVOR_AGENT TALVOR
source "$(dirname "$0")/term_common.sh" "$@"

title() { tmux -L "$socket" display -p -t t '#{pane_title}'; }
title_is() { [ "$(title)" = "$1" ]; }
wait_title() {
  eventually title_is "$1" || fail "the title is \"$(title)\", not \"$1\""
}

# A talvor run fed line by line through a pipe; its output file holds the replies to the
# latest command only (the program appends to it).
start_program() {
  rm -f "$work/commands"
  mkfifo "$work/commands"
  "$talvor_program" <"$work/commands" >>"$work/program.out" 2>&1 &
  program_pid=$!
  exec 7>"$work/commands"
}
# Sends an EHLLAPI command line and waits until it has run: the version line (-V) sent after
# it has come. A return code other than 0 fails the test.
run_line() {
  : >"$work/program.out"
  printf '%s\r\n-V\r\n' "$1" >&7
  eventually grep -aq '^TALVOR ver' "$work/program.out" || fail "\"$1\" never ended: $(cat -v "$work/program.out")"
  grep -a "return code is" "$work/program.out" && fail "\"$1\" failed"
  return 0
}
# The PSID, option and flags word of PM_WINDOW_STATUS's query, in hexadecimal.
window_flags() {
  run_line '104 "A\c02\" 16'
  od -An -tx1 -v "$work/program.out" | tr -d ' \n' | grep -o '4102....' | head -1
}
# Waits until the query says visible (41028810: show, activate, restored) or hidden
# (41029010): a terminal that goes away takes a moment to be seen gone.
wait_flags() {
  for _ in $(seq 100); do
    [ "$(window_flags)" = "$1" ] && return 0
    sleep 0.2
  done
  fail "PM_WINDOW_STATUS gives $(window_flags), not $1"
}

case $case_name in
  names)
    start_host
    shared_setup
    # The program comes first and opens the session in the agent.
    printf 'A DEMO tn3270://127.0.0.1:%s share=yes\n' "$port" >"$work/sessions.conf"
    start_program
    run_line '1 A'
    run_line '101 A'
    # No terminal shows the session yet: the window is hidden.
    wait_flags 41029010
    # Names given before any terminal attaches are there for the first one.
    run_line '106 "A\c01\Payroll run\c00\"'
    run_line '105 "A\c01\PAYROLL\c00\"'
    start_term 80 27 A
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_title "Payroll run"
    wait_for " A PAYROLL | talvor[$program_pid] WRITE_SUPER"
    wait_flags 41028810
    listing=$("$agent_program" --list)
    grep -qF '     window name "Payroll run"' <<<"$listing" &&
      grep -qF '     switch name "PAYROLL"' <<<"$listing" || fail "the listing lacks the names: $listing"
    # A program cannot hide a person's terminal: hide is taken, the window stays shown.
    run_line '104 "A\c01\\s0010\\l0\\l0\\l0\" 16'
    wait_flags 41028810
    # Reset: the session's own names come back.
    run_line '106 "A\c02\"'
    wait_title "A DEMO"
    run_line '105 "A\c02\"'
    wait_for " A DEMO | talvor[$program_pid]"
    # Escape sequences in a name are shown, not obeyed: the title is not "owned", the
    # status line stays the terminal's own.
    run_line '106 "A\c01\\c1B\]2;owned\c07\ \c9B\2J\c00\"'
    wait_title "?]2;owned? ?2J"
    "$agent_program" --list | LC_ALL=C grep -q $'[\e\x9b\a]' && fail "the listing passes a control on"
    run_line '105 "A\c01\X\c1B\[2J\c1B\[31mY\c00\"'
    wait_for " A X?[2J?[31mY | talvor[$program_pid]"
    row_shows 0 "TALVOR DEMONSTRATION HOST"
    tmux -L "$socket" capture-pane -p -e -t t | sed -n "$((status + 1))p" | grep -q $'\e\\[31m' &&
      fail "the switch name turned the status line red"
    # Letters beyond ASCII come in the session's local set (Latin-1 here).
    run_line '106 "A\c01\R\cE9\sum\cE9\\c00\"'
    wait_title "Résumé"
    # A second terminal attached now sees the names too.
    second_term 80 27 -r A
    wait_for_in_second " A X?[2J?[31mY |"
    # Detach, and the hang-up of the second terminal: the title the terminal had before
    # comes back, and with no terminal left the window is hidden.
    keys C-a q
    wait_exit
    # (tmux may read the terminal's last output after the program has ended.)
    wait_title "$(tmux -L "$socket" display -p -t t '#{host}')"
    tmux -L "$socket-2" kill-server
    wait_flags 41029010
    # The names end with the program that gave them: a terminal attached after it has
    # ended shows the session's own.
    printf 'EXIT\r\n' >&7
    exec 7>&-
    wait "$program_pid" || fail "the program failed: $(cat "$work/program.out")"
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    start_term 80 27 A
    wait_for " A DEMO"
    wait_title "A DEMO"
    # A name given before the program connects shows from its connect on.
    start_program
    run_line '101 A'
    run_line '106 "A\c01\Later\c00\"'
    run_line '1 A'
    wait_title "Later"
    printf 'EXIT\r\n' >&7
    exec 7>&-
    wait "$program_pid" || fail "the second program failed: $(cat "$work/program.out")"
    wait_title "A DEMO"
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "ok $case_name"
