#!/usr/bin/env bash
# The keys the README says talvor-term shares with c3270's default map, pressed in both on one
# talvor-host (helpers in term_common.sh): after each step the host's 24 rows and the cursor
# must be the same in both (LU names and times aside).
#
#   c3270_test.sh TALVOR_TERM TALVOR_HOST CASE C3270
c3270_program=$4
source "$(dirname "$0")/term_common.sh" "$1" "$2" "$3"

start_host
start_term 80 25 "tn3270://127.0.0.1:$port"
mkdir -p "$work/t2"
tmux -L "$socket-2" -f "$work/tmux.conf" new-session -d -s t -x 80 -y 25 -c "$work/t2" \
  "$c3270_program" -model 3279-2 "127.0.0.1:$port" || fail "tmux did not start c3270"

# The host's rows of a terminal, with what differs between two sessions made alike.
rows_of() {
  tmux -L "$1" capture-pane -p -t t | head -24 |
    sed -e 's/DEMOLU[0-9]*/DEMOLU/g' -e 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/TIME/g'
}
cursor_of() { tmux -L "$1" display -p -t t '#{cursor_x},#{cursor_y}'; }
state_of() { rows_of "$1"; cursor_of "$1"; }
agree() { [ "$(state_of "$socket")" = "$(state_of "$socket-2")" ]; }
changed() { [ "$(state_of "$1")" != "$2" ]; }

# A step: the same keys to both; each shows a change, then both show the same.
step() {
  local name=$1 before_term before_c3270
  shift
  before_term=$(state_of "$socket") before_c3270=$(state_of "$socket-2")
  tmux -L "$socket" send-keys -t t "$@"
  tmux -L "$socket-2" send-keys -t t "$@"
  eventually changed "$socket" "$before_term" || fail "$name changed nothing in talvor-term"
  eventually changed "$socket-2" "$before_c3270" || fail "$name changed nothing in c3270"
  eventually agree || fail "after $name talvor-term and c3270 differ:
$(diff <(state_of "$socket") <(state_of "$socket-2"))"
}

# Both on the logon panel, the cursor in the user id field.
wait_for "TALVOR DEMONSTRATION HOST"
wait_cursor "16,7"
eventually agree || fail "the two start apart: $(diff <(state_of "$socket") <(state_of "$socket-2"))"

step "typing" a b c d e f
step "Left and Backspace" Left Left BSpace
step "Insert" IC X
step "Reset" C-r Y
step "^a i" C-a i Z
step "Home" Home
step "End" End
step "^u" C-u
step "typing again" d e m o
step "Tab" Tab
step "^a Tab" C-a Tab
step "Home and Delete" Home Delete
step "^j" C-j
step "Up" Up
step "^d" Home C-d
step "^f" C-a Tab C-f
step "^c" C-c
step "logon" C-u demo Tab DEMO Enter
step "Enter" "echo hi" Enter
step "^a c" C-a c
step "Enter again" "echo again" Enter
# The attention keys on a panel that answers each.
step "profile" profile Enter
step "F1" F1
step "^a c" C-a c
step "^a 1" C-a 1
step "^c on the panel" C-c
step "^a F1" C-a F1
step "F5" F5
step "F3" F3
