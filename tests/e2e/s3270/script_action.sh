#!/usr/bin/env bash
# talvor-s3270's Script: a started program sends actions on $X3270INPUT and reads their
# answers on $X3270OUTPUT; what it writes on its standard output and error, and its exit
# status, make the action's answer. (s3270 4.1 is not asked: it loses the output of a program
# that ends and sometimes hangs.)
#
#   script_action.sh TALVOR_S3270
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- answer:" >&2
  cat "$work/answer" >&2
  exit 1
}

printf '%s\n' \
  "Script($here/fixtures/script_child.sh,$work/one.log,0,\"two words\")" \
  "Script($here/fixtures/script_child.sh,$work/two.log,3)" \
  "Script($work/none)" \
  "Script()" \
  "Query(Model)" | "$program" -model 2 >"$work/answer"

want="data: started with 2 arguments: 0 two words
data: to standard error
L U U N N 2 24 80 0 0 0x0 *
ok
data: started with 1 arguments: 3
data: to standard error
data: Script exited with status 3
L U U N N 2 24 80 0 0 0x0 *
error
data: exec($work/none) failed
data: Script exited with status 1
L U U N N 2 24 80 0 0 0x0 *
error
data: Script() requires at least one argument
L U U N N 2 24 80 0 0 0x0 *
error
data: IBM-3279-2-E
L U U N N 2 24 80 0 0 0x0 *
ok"
got=$(sed -E 's/^(. . . N N .*0x0) [0-9.]+$/\1 */' "$work/answer")
[ "$got" == "$want" ] || fail "the answers differ from what was expected:
$(diff <(echo "$want") <(echo "$got") || true)"

log="data: IBM-3279-2-E
Query(Model) -> ok
data:                            
Ascii(0,0,27) -> ok
data: Unknown action: Frob
Frob() -> error"
[ "$(cat "$work/one.log")" == "$log" ] || fail "the first program's log: $(cat "$work/one.log")"
[ "$(cat "$work/two.log")" == "$log" ] || fail "the second program's log: $(cat "$work/two.log")"
echo "script action complete"
