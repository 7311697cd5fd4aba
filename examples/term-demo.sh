#!/usr/bin/env bash
# Opens talvor-term on a demo host of its own: starts talvor-host on a free loopback port,
# shows its logon panel (user id DEMO, password DEMO), and stops the host when the terminal
# ends (Ctrl-a q).
#
#   examples/term-demo.sh [BUILD_DIR]
#
# The programs are those in BUILD_DIR/bin (default: build, as scripts/demo makes it), else the
# installed ones on PATH.
set -euo pipefail
if [ $# -gt 0 ] || [ -d build/bin ]; then
  PATH="$(cd "${1:-build}/bin" && pwd):$PATH"
fi
work=$(mktemp -d)
host_pid=""
trap '[ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/listening"
talvor-host --listen 127.0.0.1:0 >"$work/listening" 2>"$work/host.log" &
host_pid=$!
read -r -t 30 line <"$work/listening"
talvor-term "tn3270://127.0.0.1:${line##*:}"
