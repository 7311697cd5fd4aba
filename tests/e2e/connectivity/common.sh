# Shared by the connectivity scripts: a scratch folder, the background programs started (all
# stopped at the end), failure with every log shown, talvor-host on a free port, and talvor
# logging on through a session of a table.
#
#   . common.sh            # after setting talvor and host_program
#   start_host plain       # sets port_plain; its log is $work/plain.log
#   logs_on A; fails B "text" ...
source "$(dirname "${BASH_SOURCE[0]}")/../../support/host_scratch.sh"
fail_shows=("*.log" "*.trc")

run() {  # run SESSION: logs on through it with $work/sessions.conf; $out and $err
  printf -- '-A\r\n1 %s\r\n3 DEMO@TDEMO@E\r\n6 READY\r\n' "$1" >"$work/cmds.tal"
  out=$(TALVOR_SESSIONS="$work/sessions.conf" "$talvor" "$work/cmds.tal" 2>"$work/err.txt")
  err=$(cat "$work/err.txt")
}
logs_on() {
  run "$1"
  grep -q "EHLLAPI returned length data: 82" <<<"$out" || fail "session $1 did not log on: $out $err"
}
fails() {  # fails SESSION TEXT...: CONNECT_PS is 9, with a message holding one of the texts
  run "$1"
  grep -q "EHLLAPI return code is 9, for command: 1 $1" <<<"$out" || fail "session $1: $out $err"
  local session=$1 text
  shift
  for text in "$@"; do grep -qF "HLLAPERR: session $session: $text" <<<"$err" && return 0; done
  fail "session $session said: $err"
}
