# Shared by the shell tests that run talvor-host: a scratch folder ($work), the background
# programs started (those in $pids, and s3270's $s3270_pid, all stopped at the end), failure
# with s3270's last screen and the files of $work that tell what happened, and talvor-host on a
# free port.
#
#   host_program=...; source tests/support/host_scratch.sh
#   fail_shows=("*.log" "*.rec")   # the files of $work a failure shows; *.log unless set
#   start_host plain               # sets port_plain; its log is $work/plain.log
work=$(mktemp -d)
pids=()
fail_shows=("*.log")
cleanup() {
  [ -n "${s3270_pid:-}" ] && kill "$s3270_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  local pattern f
  echo "FAIL: $*" >&2
  # Set where the s3270 driver is sourced.
  if [ -n "${screen+set}" ]; then
    echo "--- last screen:" >&2
    printf '%s\n' "$screen" >&2
  fi
  for pattern in "${fail_shows[@]}"; do
    for f in "$work"/$pattern; do
      [ -e "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }
    done
  done
  exit 1
}

start_host() {  # start_host NAME ARGS...: talvor-host on a free port; sets port_NAME
  local name=$1 line
  shift
  mkfifo "$work/$name.listening"
  "$host_program" --listen 127.0.0.1:0 "$@" >"$work/$name.listening" 2>"$work/$name.log" &
  pids+=($!)
  read -r -t 30 line <"$work/$name.listening" || fail "talvor-host $name did not start"
  [[ "$line" =~ ^listening\ on\ 127\.0\.0\.1:([0-9]+)$ ]] ||
    fail "talvor-host $name said first: $line"
  printf -v "port_$name" '%s' "${BASH_REMATCH[1]}"
}
