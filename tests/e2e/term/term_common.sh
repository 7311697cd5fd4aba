# The helpers of the talvor-term tests under tmux, sourced by each test script: a private tmux
# server, the demo host on loopback, keys sent with send-keys and the screen read back with
# capture-pane.
#
#   source "$(dirname "$0")/term_common.sh" "$@"   # TALVOR_TERM TALVOR_HOST CASE [TALVOR_AGENT TALVOR]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../support/private_agent.sh"

term_program=$1 host_program=$2 case_name=$3 agent_program=${4:-} talvor_program=${5:-}
work=$(mktemp -d)
# The terminal's settings file is this run's own (term.conf under $work/config).
export XDG_CONFIG_HOME="$work/config"
socket="talvor-term-test-$$"
host_pid="" agent_used=""
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  tmux -L "$socket-2" kill-server 2>/dev/null
  # tmux leaves its socket files behind.
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket" "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket-2"
  # Every talvor-term of this run ends with its window; one still there after ten seconds
  # (stuck in the sanitizers' exit checks on a loaded machine, say) is ended here.
  for pid in $(cat "$work/term.pids" "$work/t2/term.pids" 2>/dev/null); do
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    pkill -9 -P "$pid" 2>/dev/null
    kill -9 "$pid" 2>/dev/null
  done
  [ -n "$agent_used" ] && "$agent_program" --stop >/dev/null 2>&1
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $*" >&2
  echo "--- last screen:" >&2
  tmux -L "$socket" capture-pane -p -t t >&2 2>/dev/null
  echo "--- host log:" >&2
  cat "$work/host.err" >&2 2>/dev/null
  exit 1
}

# The demo host on a free loopback port (or, with HOST_PORT set, on that one); extra
# arguments go to it.
start_host() {
  rm -f "$work/listening"
  mkfifo "$work/listening"
  "$host_program" --listen "127.0.0.1:${HOST_PORT:-0}" "$@" >"$work/listening" 2>>"$work/host.err" &
  host_pid=$!
  local line
  read -r -t 30 line <"$work/listening" || fail "talvor-host did not start"
  port=${line##*:}
}
stop_host() {
  kill "$host_pid"
  wait "$host_pid" 2>/dev/null
  host_pid=""
}

# talvor-term in a tmux window of COLSxROWS; the pane stays after the program ends, so that
# its exit status can be read. run.sh notes the program's pid, and records the terminal modes
# and then its status afterwards: the status file appears whole (renamed into place) once
# both are there.
start_term() {
  local cols=$1 rows=$2
  shift 2
  cat >"$work/tmux.conf" <<CONF
set -g remain-on-exit on
set -g status off
set-hook -g alert-bell "run-shell 'echo bell >>$work/bells'"
CONF
  cat >"$work/run.sh" <<'RUN'
#!/bin/sh
sh -c 'echo $$ >>term.pids; exec "$@"' sh "$@"
code=$?
stty -a >modes 2>&1
echo $code >status.new && mv status.new status
RUN
  chmod +x "$work/run.sh"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s t -x "$cols" -y "$rows" -c "$work" \
    "$work/run.sh" "$term_program" "$@" || fail "tmux did not start"
}

# Session A of a table of this run's own, held by an agent of this run's own.
shared_setup() {
  mkdir -p "$work/home"
  private_agent_place "$work"
  export TALVOR_AGENT="$agent_program" HOME="$work/home"
  export TALVOR_SESSIONS="$work/sessions.conf" XDG_CONFIG_HOME="" TALVOR_SHARE=""
  printf 'A DEMO tn3270://127.0.0.1:%s\n' "$port" >"$work/sessions.conf"
  agent_used=1
}
agent_holds_a() { "$agent_program" --list | grep -qF "A  A DEMO tn3270://127.0.0.1:$port  (connected)"; }

# A second terminal, in a tmux server of its own, with its own directory.
second_term() {
  local cols=$1 rows=$2
  shift 2
  mkdir -p "$work/t2"
  tmux -L "$socket-2" -f "$work/tmux.conf" new-session -d -s t -x "$cols" -y "$rows" \
    -c "$work/t2" "$work/run.sh" "$term_program" "$@" || fail "tmux did not start"
}
second_has() { tmux -L "$socket-2" capture-pane -p -t t | grep -qF -- "$1"; }
wait_for_in_second() {
  eventually second_has "$1" ||
    fail "the second terminal never showed \"$1\": $(tmux -L "$socket-2" capture-pane -p -t t)"
}
keys_in_second() { tmux -L "$socket-2" send-keys -t t "$@"; }

screen() { tmux -L "$socket" capture-pane -p -t t; }
screen_row() { screen | sed -n "$(($1 + 1))p"; }
keys() { tmux -L "$socket" send-keys -t t "$@"; }
cursor() { tmux -L "$socket" display -p -t t '#{cursor_x},#{cursor_y}'; }
dead_status() { tmux -L "$socket" display -p -t t '#{pane_dead}:#{pane_dead_status}'; }

# Runs a check every tenth of a second until it holds, for 30 s at most (a bound on a hang,
# not a measurement); false when it never held.
eventually() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
screen_has() { screen | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }
# A line of the screen that holds the pattern alone (blanks around it allowed).
screen_has_line() { screen | grep -qx -- " *$1 *"; }
bells() { cat "$work/bells" 2>/dev/null | wc -l; }
bells_reached() { [ "$(bells)" -ge "$1" ]; }
cursor_is() { [ "$(cursor)" = "$1" ]; }

# Waits until the screen shows a text.
wait_for() { eventually screen_has "$1" || fail "the screen never showed \"$1\""; }
# Waits until a line of the screen holds a text alone: what the host wrote, not the same text
# still in the field where it was typed.
wait_for_line() {
  local pattern
  pattern=$(printf '%s' "$1" | sed 's/[][\\.*^$]/\\&/g')
  eventually screen_has_line "$pattern" || fail "no line of the screen showed \"$1\" alone"
}
wait_gone() { eventually screen_lacks "$1" || fail "the screen kept showing \"$1\""; }
wait_exit() { eventually test -f "$work/status" || fail "talvor-term did not end"; }
# Waits until the terminal has rung the bell N times in all.
wait_bells() { eventually bells_reached "$1" || fail "the bell rang $(bells) times, not $1"; }
shows() { screen | grep -qF -- "$1" || fail "the screen does not show \"$1\""; }
not_shows() { screen | grep -qF -- "$1" && fail "the screen shows \"$1\""; }
row_shows() { screen_row "$1" | grep -qF -- "$2" || fail "row $1 does not show \"$2\": $(screen_row "$1")"; }
# The status line shows a text: on its row, or on the rows under it where a long status line
# wraps.
status_shows() {
  screen | sed -n "$((status + 1)),\$p" | grep -qF -- "$1" ||
    fail "the status line does not show \"$1\": $(screen | sed -n "$((status + 1)),\$p")"
}
cursor_at() { cursor_is "$1" || fail "cursor at $(cursor), not $1"; }
# The key has been handled once the cursor has moved there.
wait_cursor() { eventually cursor_is "$1" || fail "the cursor never reached $1 (at $(cursor))"; }

# Rows of the screen (0-based): the 24 host rows, then the OIA line, then the status line.
oia=24 status=25

logon() {
  wait_for "TALVOR DEMONSTRATION HOST"
  wait_cursor "16,7"
  keys demo Tab DEMO Enter
  wait_for "READY"
}
