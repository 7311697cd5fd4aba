#!/usr/bin/env bash
# examples/term-demo.sh as the README and talvor-term(1) give it, under tmux (helpers in
# term_common.sh): from the top of a source tree whose build/ is this build tree, and as
# installed, with no build/ and the programs on PATH. Each time the person logs on to the demo
# host, quits with ^a q, and the host the script started has ended with it.
#
#   example_test.sh TALVOR_TERM TALVOR_HOST CASE SOURCE_DIR BUILD_DIR
source_dir=$4 build_dir=$5
source "$(dirname "$0")/term_common.sh" "$1" "$2" "$3"

# The folder the script runs in: the source tree's examples, and build/ for the tree case.
ln -s "$source_dir/examples" "$work/examples"
case $case_name in
  tree) ln -s "$build_dir" "$work/build" ;;
  installed) export PATH="$build_dir/bin:$PATH" ;;
esac
term_program="$work/examples/term-demo.sh"
start_term 80 27

wait_for "TALVOR DEMONSTRATION HOST"
script_pid=$(head -1 "$work/term.pids")
host=$(ps -o pid=,comm= --ppid "$script_pid" | awk '$2 == "talvor-host" {print $1}')
[ -n "$host" ] || fail "no talvor-host started by the script: $(ps -o pid=,comm= --ppid "$script_pid")"
logon
keys C-a q
wait_exit
[ "$(cat "$work/status")" = 0 ] || fail "the script ended with $(cat "$work/status")"
host_gone() { ! kill -0 "$host" 2>/dev/null; }
eventually host_gone || fail "the demo host $host outlived the script"
