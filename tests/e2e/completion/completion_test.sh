#!/usr/bin/env bash
# The bash completion as bash runs it: the script sourced, COMP_WORDS and COMP_CWORD set as
# for a line typed so far, the completion function called; what it offers (COMPREPLY) is
# checked against a table of cases: the session table's letters, wherever the table is, and
# each program's options, and file names where an option takes a file.
#
#   completion_test.sh COMPLETION_SCRIPT BIN_DIR
set -euo pipefail
script=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/home" "$work/xdg/talvor"
touch "$work/ca.pem" "$work/cb.pem"
cat >"$work/sessions.conf" <<'TABLE'
# short  long   where
A        DEMO   demo:
  B      TSO    tn3270s://mvs.example.com:992   model=3279-2-E

Q        TEST   tn3270://127.0.0.1:3270
# Z      OLD    tn3270://old.example.com
TABLE
printf 'C CICS demo:\n' >"$work/xdg/talvor/sessions.conf"

# offers ENVIRONMENT WORD...: what the completion offers, one a line, for the words typed so
# far (the last one is being completed), in an environment of only ENVIRONMENT (a
# space-separated list of NAME=VALUE), HOME and PATH.
offers() {
  local environment=$1
  shift
  # shellcheck disable=SC2086
  env -i HOME="$work/home" PATH="$bin:/usr/bin:/bin" $environment bash -c '
    source "$0"
    [ "$(complete -p "$1")" = "complete -F _talvor $1" ] || { echo "not registered: $1"; exit 1; }
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _talvor
    printf "%s\n" "${COMPREPLY[@]}" | sort' "$script" "$@"
}

table="TALVOR_SESSIONS=$work/sessions.conf"
# environment | the line typed so far | what must be offered | what must not
cases=(
  "$table|talvor-term |A B Q tn3270:// tn3270s://|Z"
  "$table|talvor-term Q|Q|A B"
  "$table|talvor-term -r |A B Q|-r"
  "$table|talvor-term --reconnect |A B Q|--reconnect"
  "$table|talvor-term --tr|--trace --tracesize|--share --tn3270e"
  "$table|talvor-term -|-r --help --model --codepage --lu --cafile --verify --accept-hostname --proxy --timeout|--share"
  "$table|talvor-term --cafile $work/c|$work/ca.pem $work/cb.pem|A"
  "$table|talvor-agent --close |A B Q|Z"
  "$table|talvor-agent --|--list --close --stop|"
  "$table|talvor-host --t|--tls-cert --tls-key|--listen"
  "$table|talvor-host --|--listen --tls-cert --tls-key --starttls --user --password --lu --delay --idle --help --version|"
  "$table|talvor-host --tls-key $work/ca|$work/ca.pem|$work/cb.pem"
  "$table|talvor -|--help --version|"
  "$table|talvor $work/c|$work/ca.pem $work/cb.pem|"
  "$table|tubedemo --|--help --version|"
  "|talvor-term |A tn3270://|B C Q"
  "XDG_CONFIG_HOME=$work/xdg|talvor-term |C|A B Q"
  "XDG_CONFIG_HOME=$work/xdg|talvor-agent --close |C|A"
  "XDG_CONFIG_HOME=relative/xdg|talvor-term |A|C"
  "TALVOR_SESSIONS=$work/none.conf|talvor-term |tn3270://|A C"
)
for case in "${cases[@]}"; do
  IFS='|' read -r environment line wanted unwanted <<<"$case"
  read -r -a words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  got=$(offers "$environment" "${words[@]}") || fail "\"$line\": $got"
  for word in $wanted; do
    grep -qxF -- "$word" <<<"$got" || fail "\"$line\" ($environment) does not offer $word: $got"
  done
  for word in $unwanted; do
    ! grep -qxF -- "$word" <<<"$got" || fail "\"$line\" ($environment) offers $word: $got"
  done
done
echo "${#cases[@]} cases passed"
