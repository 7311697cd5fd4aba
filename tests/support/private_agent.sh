# Where the agent a shell test starts (itself, or through a program that starts one) keeps its
# socket, its runtime files and its log: all under the test's own directory, so that no test
# meets an agent of the user's or writes under the user's home.
#
#   source tests/support/private_agent.sh
#   private_agent_place "$work"    # exports TALVOR_PIPE_DIR, XDG_RUNTIME_DIR, XDG_STATE_HOME

private_agent_place() {
  mkdir -p -m 700 "$1/pipes" "$1/runtime" "$1/state"
  export TALVOR_PIPE_DIR="$1/pipes" XDG_RUNTIME_DIR="$1/runtime" XDG_STATE_HOME="$1/state"
}
