# Shared by the shell tests that read talvor-agent's log (the program is $agent): a failure
# that shows the log, a check run again until it holds, and a look for a line in the log.
#
#   agent=...; source tests/support/agent_log.sh
fail() {
  echo "FAIL: $*" >&2
  echo "--- talvor-agent --log:" >&2
  "$agent" --log >&2
  exit 1
}
# Runs a check every tenth of a second until it holds, for 60 s at most.
eventually() {
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
logged() { "$agent" --log | grep -qF -- "$1"; }
