#!/usr/bin/env bash
# talvor-term as a person meets it, under tmux (helpers in term_common.sh).
#
#   term_test.sh TALVOR_TERM TALVOR_HOST CASE [TALVOR_AGENT TALVOR]
source "$(dirname "$0")/term_common.sh" "$@"

case $case_name in
  logon)
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    shows "User id  . . ."
    row_shows $oia "4A"
    row_shows $oia "TN3270E  LU DEMOLU01"
    row_shows $oia "008/017"
    status_shows "tn3270://127.0.0.1:$port"
    status_shows "keys: ^a ?"
    wait_cursor "16,7"
    # Labels are protected (blue), the user id field is drawn in its own colour, underlined.
    tmux -L "$socket" capture-pane -p -e -t t >"$work/colours"
    grep -q $'\e\\[34mUser id' "$work/colours" || fail "the label is not blue: $(grep 'User id' "$work/colours" | od -c | head)"
    # A wrong password: typed into the hidden field, never drawn.
    keys demo Tab sesame
    wait_cursor "22,8"
    not_shows "sesame"
    keys Enter
    wait_for "DEMO002E User id or password not valid."
    not_shows "sesame"
    row_shows 7 "User id  . . . demo"
    # Erase EOF (the prefix, then e) and the right pair.
    cursor_at "16,7"
    keys C-a e DEMO Tab C-a e DEMO Enter
    wait_for "DEMO005I DEMO logged on at"
    shows "READY"
    keys time Enter
    wait_for "DEMO010I TIME-"
    keys C-a q
    wait_exit
    [ "$(cat "$work/status")" = 0 ] || fail "quit ended with $(cat "$work/status")"
    grep -q " icanon" "$work/modes" && grep -q " echo " "$work/modes" ||
      fail "the shell's modes are not back: $(cat "$work/modes")"
    ;;

  pf3_clear)
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    logon
    keys "echo one" Enter
    # The host's answer, not the typed line: Clear while the host has the keyboard is refused.
    wait_for_line "one"
    # Clear: the host clears its line-mode screen and shows READY alone.
    keys C-c
    wait_gone " one"
    shows "READY"
    keys C-a q
    wait_exit
    # PF3 on the logon panel ends the session: the OIA and the status line say so.
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys F3
    wait_for "X Not connected"
    status_shows "the host closed the connection"
    # A key now is refused, and says so.
    keys x
    wait_for "not connected: the key was not sent"
    ;;

  slow_host)
    start_host --delay 2000
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys demo Tab DEMO Enter
    wait_for "X clock"
    row_shows $oia "X clock"
    # Keys typed while the host has not answered wait for it, and reach it in order: each
    # line once the answer to the one before has unlocked the keyboard.
    keys "echo first" Enter "echo second" Enter
    wait_for "keys typed ahead, sent when the host answers"
    wait_for_line "first"
    wait_for_line "second"
    wait_gone "X clock"
    wait_gone "typed ahead"
    first=$(screen | grep -nx ' *first *' | cut -d: -f1)
    second=$(screen | grep -nx ' *second *' | cut -d: -f1)
    [ "$first" -lt "$second" ] || fail "the lines came out of order: $(screen)"
    [ "$(bells)" = 0 ] || fail "a key typed ahead rang the bell"
    ;;

  paste)
    # Three lines pasted (bracketed, as tmux pastes into a program that asks for it): Enter
    # between them, the later lines waiting while the host answers the one before; the last
    # line is typed and left for the person to enter.
    start_host --delay 500
    start_term 80 27 "tn3270://127.0.0.1:$port"
    logon
    tmux -L "$socket" set-buffer "$(printf 'echo one\necho two\necho three')"
    # Line ends as LF (-r): a paste is told from keys, where LF is New Line.
    tmux -L "$socket" paste-buffer -p -r -t t
    wait_for_line "two"
    wait_for "echo three"
    wait_gone "X clock"
    screen_has_line three && fail "the last line was entered"
    keys Enter
    wait_for_line "three"
    at() { screen | grep -nx " *$1 *" | cut -d: -f1; }
    [ "$(at one)" -lt "$(at two)" ] && [ "$(at two)" -lt "$(at three)" ] ||
      fail "the lines came out of order"
    not_shows "echo oneecho"
    ;;

  typeahead_off)
    # With typeahead = no, a key typed while the host has the keyboard is refused, with the
    # bell, and never reaches it.
    mkdir -p "$work/config/talvor"
    printf 'typeahead = no\n' >"$work/config/talvor/term.conf"
    start_host --delay 2000
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys demo Tab DEMO Enter
    wait_for "X clock"
    keys z
    wait_for "keyboard locked: the key was not sent"
    wait_bells 1
    wait_for "READY"
    wait_gone "X clock"
    not_shows "z"
    ;;

  paste_form)
    # With paste-enter = no, pasted lines fill a form: each line end is New Line, to the next
    # row's input field, and nothing is entered until the person presses Enter.
    mkdir -p "$work/config/talvor"
    printf 'paste-enter = no\n' >"$work/config/talvor/term.conf"
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    tmux -L "$socket" set-buffer "$(printf 'demo\nDEMO')"
    tmux -L "$socket" paste-buffer -p -t t
    wait_cursor "20,8"
    row_shows 7 "User id  . . . demo"
    not_shows "DEMO005I"
    keys Enter
    wait_for "DEMO005I DEMO logged on at"
    ;;

  operator_errors)
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys Up
    wait_cursor "16,6"
    keys x
    wait_for "X PROT"
    wait_bells 1
    keys C-r
    wait_gone "X PROT"
    keys Down IC
    wait_for "Ins"
    row_shows $oia "Ins"
    keys IC
    wait_gone "Ins"
    # The help screen, from the key table; any key goes back.
    keys C-a '?'
    wait_for "PF13..PF24"
    shows "Erase EOF"
    keys x
    wait_for "TALVOR DEMONSTRATION HOST"
    # The screen as text, appended to a file; the hidden field stays hidden there too.
    keys Tab hidden C-a w
    wait_for "append the screen to (Esc: no): talvor-screen.txt_"
    keys Enter
    wait_for "screen appended to $work/talvor-screen.txt"
    grep -q "TALVOR DEMONSTRATION HOST" "$work/talvor-screen.txt" || fail "no screen in the file"
    grep -q "hidden" "$work/talvor-screen.txt" && fail "the file shows the hidden field"
    [ "$(stat -c %a "$work/talvor-screen.txt")" = 600 ] || fail "the screen file is not private"
    # A link in its place is not followed: the file it names is left as it was.
    echo theirs >"$work/theirs"
    rm "$work/talvor-screen.txt"
    ln -s "$work/theirs" "$work/talvor-screen.txt"
    keys C-a w Enter
    wait_for "cannot write talvor-screen.txt: a symbolic link (not followed)"
    [ "$(cat "$work/theirs")" = theirs ] || fail "the screen went through the link"
    ;;

  too_small)
    start_host
    start_term 70 20 "tn3270://127.0.0.1:$port"
    wait_for "Terminal too small: 70x20, the host screen needs 80x24."
    not_shows "TALVOR DEMONSTRATION HOST"
    # Keys are not sent to a screen nobody sees (refused with the bell before the resize).
    keys x
    wait_bells 1
    tmux -L "$socket" resize-window -t t -x 80 -y 27
    wait_for "TALVOR DEMONSTRATION HOST"
    status_shows "terminal too small: key not sent"
    row_shows 7 "User id  . . ."
    screen_row 7 | grep -q "x" && fail "a key typed while too small reached the screen"
    # Model 4 needs 43 rows, and has the OIA under them with 44.
    tmux -L "$socket" kill-server
    start_term 80 27 --model 3279-4-E "tn3270://127.0.0.1:$port"
    wait_for "Terminal too small: 80x27, the host screen needs 80x43."
    tmux -L "$socket" resize-window -t t -x 80 -y 44
    wait_for "Screen 43x80"
    eventually eval 'screen | sed -n 44p | grep -qF "TN3270E  LU DEMOLU"' ||
      fail "no OIA under the 43 rows"
    ;;

  rows_24)
    # 80x24: the host's 24 rows; the OIA and the status line folded into one line over the
    # last row, from the start for a few seconds, then at the status key and with news.
    start_host
    start_term 80 24 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    row_shows 23 "keys: ^a ?"
    row_shows 23 "4A"
    # Then the host's last row.
    eventually eval 'screen_row 23 | grep -qF "Enter=Log on  PF3=End session"' ||
      fail "the folded line stayed over the host's last row: $(screen_row 23)"
    # An operator error stays in sight until Reset.
    wait_cursor "16,7"
    keys Up x
    wait_for "X PROT"
    row_shows 23 "X PROT"
    sleep 6  # longer than a message lasts: the error is no message
    row_shows 23 "X PROT"
    keys C-r Down
    wait_gone "X PROT"
    logon
    row_shows 0 "DEMO005I DEMO logged on at"
    keys C-a v
    eventually eval 'screen_row 23 | grep -qF "tn3270://127.0.0.1:$port"' ||
      fail "the status key showed nothing: $(screen_row 23)"
    row_shows 23 "4A"
    eventually eval '! screen_row 23 | grep -qF "keys: ^a ?"' || fail "the status stayed"
    # A message shows over the last row, and leaves after a few seconds.
    keys C-a w Escape
    wait_for "the screen is not written"
    row_shows 23 "the screen is not written"
    wait_gone "the screen is not written"
    keys C-a q
    wait_exit
    ;;

  rows_25)
    # 80x25: the host's 24 rows and the OIA, which carries the status line's news.
    start_host
    start_term 80 25 "tn3270://127.0.0.1:$port"
    logon
    eventually eval 'screen_row 24 | grep -qF "TN3270E  LU DEMOLU"' ||
      fail "no OIA on row 25: $(screen_row 24)"
    row_shows 24 "4A"
    keys C-a w Escape
    wait_for "the screen is not written"
    row_shows 24 "the screen is not written"
    row_shows 24 "4A"
    wait_gone "the screen is not written"
    row_shows 24 "TN3270E  LU DEMOLU"
    keys "echo hello" Enter
    wait_for_line "hello"
    keys C-a q
    wait_exit
    ;;

  conf)
    # A settings file: a key rebound, a colour changed, the screen file named; a bad line is
    # reported with its number and changes nothing.
    mkdir -p "$work/config/talvor"
    cat >"$work/config/talvor/term.conf" <<'CONF'
# PF3 on F9 too
key F9 = PF3
key F10 = Fly
colour blue = red
screen-file = shots.txt
CONF
    start_host
    # Wide enough for the file's name and the error on one line.
    start_term 132 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    status_shows "$work/config/talvor/term.conf:3: no action is named \"Fly\" (ignored)"
    # The labels, blue to the host, are drawn red.
    tmux -L "$socket" capture-pane -p -e -t t >"$work/colours"
    grep -q $'\e\\[31mUser id' "$work/colours" || fail "the label is not red: $(grep 'User id' "$work/colours" | od -c | head)"
    keys C-a w
    wait_for "screen appended to $work/shots.txt"
    grep -q "TALVOR DEMONSTRATION HOST" "$work/shots.txt" || fail "no screen in shots.txt"
    keys C-a '?'
    wait_for "talvor-term keys ("
    screen | grep -qE "(^| )F9 +PF3 " || fail "the help does not show F9 as PF3"
    shows "F1..F8"
    shows "F10..F12"
    keys x
    wait_gone "talvor-term keys ("
    # F10 kept its meaning (PF10: the logon panel refuses it); F9 is PF3, which ends it.
    wait_cursor "16,7"
    keys F9
    wait_for "X Not connected"
    status_shows "the host closed the connection"
    ;;

  scroll)
    # PgUp shows the screens the host wrote over, as c3270's scroll keys do; nothing goes to
    # the host while scrolled back; PgDn comes back to the live screen.
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    logon
    keys "echo one" Enter
    wait_for_line "one"
    keys C-c
    wait_gone "echo one"
    keys "echo two" Enter
    wait_for_line "two"
    keys PgUp
    wait_for "X Scrolled 1"
    wait_for_line "one"
    keys x
    wait_bells 1
    status_shows "scrolled back: key not sent (PgDn goes forward to the screen)"
    keys PgDn
    wait_gone "X Scrolled"
    screen_has_line one && fail "the live screen still shows the old one"
    keys "echo three" Enter
    wait_for_line "three"
    ;;

  help_wide)
    # At 132 columns the help screen shows every entry whole; at 80x24 it has two pages.
    start_host
    start_term 132 30 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    keys C-a '?'
    wait_for "Any key returns to the screen."
    for line in "^a F1..F12, S-F1..S-F12  PF13..PF24" "Backspace, ^h            erase the character to the left" \
      "^a w                     append the screen as text to a file" \
      "^a q                     quit (a shared session runs on)" \
      "^a v                     show the OIA and status line a while"; do
      shows "$line"
    done
    keys x
    wait_for "TALVOR DEMONSTRATION HOST"
    tmux -L "$socket" resize-window -t t -x 80 -y 24
    keys C-a '?'
    wait_for "Page 1 of 2"
    keys PgDn
    wait_for "Page 2 of 2"
    shows "^a x                     close the session and quit"
    keys x
    wait_for "TALVOR DEMONSTRATION HOST"
    ;;

  tls)
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Test CA" \
      -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null || fail "no test CA"
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$work/host.key" \
      -out "$work/host.csr" 2>/dev/null || fail "no host key"
    printf 'subjectAltName=IP:127.0.0.1\n' >"$work/ext"
    openssl x509 -req -in "$work/host.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
      -CAcreateserial -days 1 -extfile "$work/ext" -out "$work/host.pem" 2>/dev/null ||
      fail "no host certificate"
    start_host --tls-cert "$work/host.pem" --tls-key "$work/host.key"
    start_term 80 27 --cafile "$work/ca.pem" "tn3270s://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    row_shows $oia "TN3270E TLS  LU DEMOLU"
    logon
    keys C-a q
    wait_exit
    # Without the CA the certificate is refused before anything is drawn.
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    start_term 80 27 "tn3270s://127.0.0.1:$port"
    wait_exit
    [ "$(cat "$work/status")" = 1 ] || fail "an unverified host ended with $(cat "$work/status")"
    wait_for "talvor-term: cannot connect to tn3270s://127.0.0.1:$port"
    ;;

  signals)
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    runner=$(tmux -L "$socket" display -p -t t '#{pane_pid}')
    term_pid=$(ps -o pid= --ppid "$runner" | tr -d ' ')
    [ -n "$term_pid" ] || fail "no talvor-term process"
    kill -TERM "$term_pid"
    wait_exit
    [ "$(cat "$work/status")" = 143 ] || fail "SIGTERM ended with $(cat "$work/status")"
    grep -q " icanon" "$work/modes" && grep -q " echo " "$work/modes" ||
      fail "the shell's modes are not back after SIGTERM: $(cat "$work/modes")"
    # A hang-up: the window goes away under a talvor-term that ignores SIGHUP (as under
    # nohup); it must still notice and end.
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    cat >"$work/run.sh" <<'RUN'
#!/bin/sh
trap '' HUP
sh -c 'echo $$ >>term.pids; exec "$@"' sh "$@"
echo $? >status.new && mv status.new status
RUN
    tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s t -x 80 -y 27 -c "$work" \
      "$work/run.sh" "$term_program" "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    tmux -L "$socket" kill-server
    wait_exit
    [ "$(cat "$work/status")" = 129 ] || fail "a hang-up ended with $(cat "$work/status")"
    ;;

  command_line)
    "$term_program" --help >"$work/out" 2>&1 || fail "--help failed"
    grep -q "^usage: talvor-term" "$work/out" || fail "--help shows no usage"
    "$term_program" --version >"$work/out" 2>&1 || fail "--version failed: $(cat "$work/out")"
    grep -qx "talvor-term [0-9][0-9.]*" "$work/out" || fail "--version says: $(cat "$work/out")"
    "$term_program" --model 3279-7 tn3270://127.0.0.1:1 >"$work/out" 2>"$work/err"
    [ $? = 2 ] || fail "a bad model did not end with 2"
    grep -q 'talvor-term: --model: unknown model "3279-7"' "$work/err" || fail "no message: $(cat "$work/err")"
    "$term_program" tn3270://127.0.0.1:1 </dev/null >"$work/out" 2>"$work/err"
    [ $? = 1 ] || fail "no terminal did not end with 1"
    grep -q "standard input and output must be a terminal" "$work/err" || fail "no message: $(cat "$work/err")"
    # A host that refuses: said on the terminal, status 1, nothing full-screen left behind.
    start_host
    kill "$host_pid"
    wait "$host_pid" 2>/dev/null
    host_pid=""
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_exit
    [ "$(cat "$work/status")" = 1 ] || fail "a refused connection ended with $(cat "$work/status")"
    wait_for "talvor-term: cannot connect to tn3270://127.0.0.1:$port"
    ;;

  shared)
    start_host
    shared_setup
    start_term 80 27 A
    wait_for "TALVOR DEMONSTRATION HOST"
    status_shows " A DEMO"
    agent_holds_a || fail "the agent does not hold A: $("$agent_program" --list)"
    # A command file waits for READY while the person logs on, then goes on; the status
    # line names it while it is attached.
    printf '1 A\r\n3 "time@E" 6 0 READY\r\n6 "DEMO010I" 8 0 DEMO010I\r\nEXIT\r\n' >"$work/wait.tal"
    "$talvor_program" "$work/wait.tal" >"$work/talvor.out" 2>&1 &
    talvor_pid=$!
    wait_for "talvor[$talvor_pid] WRITE_SUPER"
    logon
    wait_for "DEMO010I TIME-"
    wait "$talvor_pid" || fail "the command file failed: $(cat "$work/talvor.out")"
    wait_gone "talvor[$talvor_pid]"
    # RESERVE: the person's keys are refused and the OIA says so, until RELEASE.
    mkfifo "$work/commands"
    "$talvor_program" <"$work/commands" >"$work/reserve.out" 2>&1 &
    talvor_pid=$!
    exec 7>"$work/commands"
    printf '1 A\r\n11\r\n' >&7
    wait_for "X Reserved"
    wait_for "talvor[$talvor_pid] WRITE_SUPER RESERVE"
    keys "echo blocked" Enter
    wait_for "reserved: key not sent"
    printf '12\r\nEXIT\r\n' >&7
    exec 7>&-
    wait "$talvor_pid" || fail "the RESERVE run failed: $(cat "$work/reserve.out")"
    wait_gone "X Reserved"
    not_shows "blocked"
    # A second terminal, read-only, sees what the first one does and sends nothing.
    second_term 80 27 -r A
    wait_for_in_second "READY"
    keys "echo one" Enter
    wait_for "echo one"
    wait_for_in_second " one"
    keys_in_second x
    wait_for_in_second "read-only: key not sent"
    # Detach: the session stays in the agent, and a new terminal finds it as it was.
    keys C-a q
    wait_exit
    [ "$(cat "$work/status")" = 0 ] || fail "detach ended with $(cat "$work/status")"
    agent_holds_a || fail "the session did not outlive the terminal"
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    start_term 80 27 A
    wait_for "echo one"
    # A hang-up of the read-only terminal detaches it; the session runs on.
    tmux -L "$socket-2" kill-server
    # The close key ends the session for everyone.
    keys C-a x
    wait_exit
    [ "$(cat "$work/status")" = 0 ] || fail "close ended with $(cat "$work/status")"
    "$agent_program" --list | grep -qF "A  A DEMO" && fail "the session is still open"
    ;;

  read_only_close)
    # The close key of a terminal that only watches detaches it, and the session stays open
    # for the others; a real close names who closed it on the terminals still attached.
    start_host
    shared_setup
    start_term 80 27 A
    logon
    # A small letter is the same session, as EHLLAPI takes it.
    second_term 80 27 -r a
    wait_for_in_second "READY"
    # It says from the start that it only watches.
    wait_for_in_second "read-only  keys: ^a ?"
    wait_for "| 2 terminals"
    keys_in_second C-a x
    wait_for_in_second "read-only: detached, the session stays open (^a q quits)"
    wait_gone "| 2 terminals"
    agent_holds_a || fail "the session did not stay open: $("$agent_program" --list)"
    keys "echo still" Enter
    wait_for " still"
    second_has " still" && fail "the detached terminal still follows the session"
    keys_in_second C-a q
    eventually test -f "$work/t2/status" || fail "the read-only terminal did not end"
    [ "$(cat "$work/t2/status")" = 0 ] || fail "quit ended with $(cat "$work/t2/status")"
    tmux -L "$socket-2" kill-server
    rm -f "$work/t2/status"
    second_term 80 27 -r A
    wait_for_in_second " still"
    keys C-a x
    wait_exit
    wait_for_in_second "closed by the person at talvor-term[$(head -1 "$work/term.pids")]"
    ;;

  agent_gone)
    # The agent is killed under the terminal: it says so, and its quit key still ends it.
    start_host
    shared_setup
    start_term 80 27 A
    logon
    agent_pid=""
    for pid in $(pgrep -x talvor-agent); do
      tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "TALVOR_PIPE_DIR=$TALVOR_PIPE_DIR" &&
        agent_pid=$pid
    done
    [ -n "$agent_pid" ] || fail "no agent of this run found"
    kill -9 "$agent_pid"
    agent_used=""
    wait_for "talvor-agent[$agent_pid] has gone"
    row_shows $oia "X Not connected"
    keys C-a q
    wait_exit
    [ "$(cat "$work/status")" = 0 ] || fail "quit ended with $(cat "$work/status")"
    ;;

  reconnect)
    # The host closes (PF3 on the logon panel): the reconnect key opens the session again.
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys F3
    wait_for "X Not connected"
    status_shows "the host closed the connection (^a o opens it again)"
    keys C-a o
    wait_for "the session is open again"
    wait_gone "X Not connected"
    logon
    keys C-a q
    wait_exit
    # --reconnect: the host goes away and comes back on its port; the terminal tries again on
    # its own until it is there.
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    start_term 80 27 --reconnect "tn3270://127.0.0.1:$port"
    logon
    stop_host
    wait_for "X Not connected"
    wait_for "(retry 1/12 in 5 s, ^a o now)"
    wait_for "cannot reopen: "
    HOST_PORT=$port start_host
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_gone "X Not connected"
    status_shows "the session is open again"
    ;;

  reconnect_shared)
    # A shared session the host has closed: the reconnect key asks the agent to open it
    # again, on a new attachment that replaces the old one.
    start_host
    shared_setup
    start_term 80 27 A
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys F3
    wait_for "X Not connected"
    status_shows "the host closed the connection (^a o opens it again)"
    keys C-a o
    wait_for "the session is open again"
    wait_gone "X Not connected"
    agent_holds_a || fail "the agent does not hold A again: $("$agent_program" --list)"
    logon
    "$agent_program" --list | grep -c "talvor-term" | grep -qx 1 ||
      fail "the old attachment stayed: $("$agent_program" --list)"
    # A session someone closed is not opened again on its own, --reconnect or not.
    keys C-a q
    wait_exit
    tmux -L "$socket" kill-server
    rm -f "$work/status"
    start_term 80 27 --reconnect A
    wait_for "READY"
    "$agent_program" --close A >/dev/null || fail "talvor-agent --close failed"
    wait_for "closed by talvor-agent --close (^a o opens it again)"
    ;;

  write_print)
    # The write-screen key asks for the file's name, offering talvor-screen.txt; the print key
    # sends the screen to lp (here a stand-in on PATH that keeps what it is given), and says
    # so where there is none. PATH holds only what the test's own scripts need besides.
    mkdir -p "$work/tools" "$work/print"
    for tool in sh stty mv cat; do ln -s "$(command -v $tool)" "$work/tools/$tool"; done
    cat >"$work/print/lp" <<LP
#!/bin/sh
echo "\$@" >"$work/lp.args"
cat >"$work/lp.in"
echo "request id is fake-1 (1 file(s))"
LP
    chmod +x "$work/print/lp"
    printf '#!/bin/sh\nPATH=%s exec %s "$@"\n' "$work/print:$work/tools" "$term_program" \
      >"$work/talvor-term"
    chmod +x "$work/talvor-term"
    term_program=$work/talvor-term
    start_host
    start_term 80 27 "tn3270://127.0.0.1:$port"
    wait_for "TALVOR DEMONSTRATION HOST"
    wait_cursor "16,7"
    keys C-a w
    wait_for "append the screen to (Esc: no): talvor-screen.txt_"
    keys C-u "nodir/saved.txt" Enter
    wait_for "cannot write nodir/saved.txt: "
    # Named from the working directory; the status line says where it went.
    keys C-a w C-u "saved.txt" Enter
    wait_for "screen appended to $work/saved.txt"
    grep -q "TALVOR DEMONSTRATION HOST" "$work/saved.txt" || fail "no screen in the file"
    keys C-a w Escape
    wait_for "the screen is not written"
    [ -e "$work/talvor-screen.txt" ] && fail "a file was written after Esc"
    keys C-a p
    wait_for "screen sent to lp: request id is fake-1 (1 file(s))"
    grep -q "^ *User id  . . ." "$work/lp.in" || fail "lp was not given the screen: $(cat "$work/lp.in")"
    [ "$(cat "$work/lp.args")" = "" ] || fail "lp was given arguments: $(cat "$work/lp.args")"
    # A print system that refuses: its reason is shown, with the bell.
    cat >"$work/print/lp" <<'LP'
#!/bin/sh
cat >/dev/null
echo "lp: Error - no default destination available." >&2
exit 1
LP
    keys C-a p
    wait_for "not printed: lp: Error - no default destination available."
    wait_bells 1
    # None at all.
    rm "$work/print/lp"
    keys C-a p
    wait_for "no print system: lp is not installed"
    wait_bells 2
    ;;

  close_confirm)
    # The close key of a shared session that a program uses asks first; n keeps it open.
    start_host
    shared_setup
    start_term 80 27 A
    logon
    mkfifo "$work/commands"
    "$talvor_program" <"$work/commands" >"$work/program.out" 2>&1 &
    talvor_pid=$!
    exec 7>"$work/commands"
    printf '1 A\r\n' >&7
    wait_for "talvor[$talvor_pid] WRITE_SUPER"
    keys C-a x
    wait_for "close the session? programs use it: talvor[$talvor_pid] (y/n)"
    keys n
    wait_for "the session stays open"
    agent_holds_a || fail "the session was closed: $("$agent_program" --list)"
    keys C-a x
    wait_for "(y/n)"
    keys y
    wait_exit
    [ "$(cat "$work/status")" = 0 ] || fail "close ended with $(cat "$work/status")"
    agent_holds_a && fail "the session is still open"
    printf 'EXIT\r\n' >&7
    exec 7>&-
    wait "$talvor_pid"
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "ok $case_name"
