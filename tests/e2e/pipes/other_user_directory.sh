#!/usr/bin/env bash
# Another local user who makes a user's usual pipe directory (/tmp/talvor-<uid>) first cannot
# block that user's pipes: tubedemo, run by the user without XDG_RUNTIME_DIR (as under su or
# cron), says once that it uses the private directory under the home directory, and talvor,
# which it starts, meets the pipe there. Two users are made for the test, so it needs root.
#
#   other_user_directory.sh TUBEDEMO TALVOR
set -uo pipefail
tubedemo=$1 talvor=$2
skip() { echo "SKIP: $*; this test makes two users of its own"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "not running as root"
command -v useradd >/dev/null && command -v runuser >/dev/null || skip "no useradd or runuser"

work=$(mktemp -d /tmp/talvor-users-XXXXXX)
chmod 755 "$work"
user=tvic$$ other=toth$$ uid=""
cleanup() {
  userdel "$user" 2>/dev/null
  userdel "$other" 2>/dev/null
  [ -n "$uid" ] && rm -rf "/tmp/talvor-$uid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The build tree may sit where the test's users cannot reach it (a clone in a folder of mode
# 0700): the programs run from a copy in the scratch folder, in the same bin/ and lib/ layout.
mkdir -p "$work/tree/bin" "$work/tree/lib"
cp "$tubedemo" "$talvor" "$work/tree/bin/" || fail "cannot copy the programs"
cp -P "$(dirname "$talvor")"/../lib/*.so* "$work/tree/lib/" 2>/dev/null
chmod -R a+rX "$work/tree"
tubedemo=$work/tree/bin/$(basename "$tubedemo") talvor=$work/tree/bin/$(basename "$talvor")

useradd -M -d "$work/home" -s /bin/sh "$user" 2>"$work/useradd.err" || skip "useradd failed: $(cat "$work/useradd.err")"
useradd -M -d /nonexistent -s /bin/sh "$other" 2>"$work/useradd.err" || skip "useradd failed: $(cat "$work/useradd.err")"
uid=$(id -u "$user")
mkdir -m 700 "$work/home"
chown "$user:" "$work/home"

# The other user is first.
rm -rf "/tmp/talvor-$uid"
runuser -u "$other" -- mkdir -m 700 "/tmp/talvor-$uid" || fail "the other user cannot make the directory"

run_tubedemo() {
  printf '* a comment\r\nclosepipe\r\n' |
    runuser -u "$user" -- env -u XDG_RUNTIME_DIR -u TALVOR_PIPE_DIR TALVOR_PROGRAM="$talvor" \
      "$tubedemo" "\\pipe\\$1" >"$work/out" 2>"$work/err"
}
run_tubedemo blocked || fail "tubedemo ended with $?: $(cat "$work/out" "$work/err")"
grep -qF "Connection made..." "$work/out" || fail "talvor did not connect: $(cat "$work/out" "$work/err")"
grep -qF "OK" "$work/out" || fail "no reply from talvor: $(cat "$work/out")"
notice="tubedemo: /tmp/talvor-$uid is not a private directory of this user; pipes are in $work/home/.talvor-pipes instead"
[ "$(cat "$work/err")" = "$notice" ] || fail "standard error is not the one notice: $(cat "$work/err")"
[ "$(stat -c '%U %a' "$work/home/.talvor-pipes")" = "$user 700" ] ||
  fail "the fallback directory is $(stat -c '%U %a' "$work/home/.talvor-pipes")"
[ -z "$(ls -A "/tmp/talvor-$uid")" ] || fail "something went into the other user's directory"

# A home directory others can write is no safe place either: the pipe is refused.
chmod 777 "$work/home"
run_tubedemo open && fail "tubedemo used a home directory others can write: $(cat "$work/out")"
grep -qF "Connection made..." "$work/out" && fail "talvor connected through a home directory others can write"
echo "pipe directory checks complete"
