# Drives one s3270 (an emulator written elsewhere) through its action protocol, for the shell
# tests. The sourcing script defines fail MESSAGE.
#
#   source tests/support/s3270_driver.sh
#   s3270_start -model 3279-2     # $s3270_pid is the process, for the script's cleanup
#   must "Connect(127.0.0.1:$port)"
#   must "Ascii()"; shows "READY"
#
# The program is $S3270_PROGRAM when set, else s3270 from PATH.

s3270_pid=""
screen=""

s3270_start() {
  coproc S3270 { exec "${S3270_PROGRAM:-s3270}" "$@" 2>&1; }
  s3270_pid=$S3270_PID
}

# Runs one action; its data lines land in $screen. Returns 1 when the action failed.
act() {
  echo "$1" >&"${S3270[1]}"
  screen=""
  local reply
  while IFS= read -r -t 120 reply <&"${S3270[0]}"; do
    case "$reply" in
      ok) return 0 ;;
      error) return 1 ;;
      data:*) screen+="${reply#data: }"$'\n' ;;
    esac
  done
  fail "s3270 gave no answer to $1"
}
# Ends s3270 (it gives no answer to Quit) and waits for it.
s3270_quit() {
  echo "Quit()" >&"${S3270[1]}"
  wait "$s3270_pid" 2>/dev/null
  s3270_pid=""
}
must() { act "$1" || fail "action $1 failed: $screen"; }
shows() { grep -qF -- "$1" <<<"$screen" || fail "screen does not show \"$1\""; }
