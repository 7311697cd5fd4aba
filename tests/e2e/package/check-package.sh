#!/usr/bin/env bash
# Makes the Debian package of the build tree, checks its name and Depends:, unpacks it with
# dpkg-deb -x and runs the unpacked talvor and a REXX procedure from there; checks the
# documentation it carries and runs the manual pages' examples against the unpacked tree.
# REGINA_PRELOAD, when set, is what regina needs in LD_PRELOAD (the sanitizer runtimes of a
# sanitizer build).
set -euo pipefail
cpack=$1
build=$2
source=$3
version=$4
examples_runner=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every program of the check keeps its pipes (and any agent it starts its log) in a folder of
# its own, so that an agent another test runs on the user's usual folder is never joined.
source "$(dirname "$0")/../../support/private_agent.sh"
private_agent_place "$work/agent"

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
! grep -i "warning" "$work/cpack.log" >&2 || fail "cpack warned"
deb="$work/out/talvor_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libssl3 libregina3; do
  case ", $depends," in
    *", $library "* | *", $library,"*) ;;
    *) fail "Depends: lacks $library: $depends" ;;
  esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/talvor usr/bin/tubedemo usr/lib/libquillink.so usr/share/man/man1/talvor.1.gz; do
  [ -e "$root/$f" ] || fail "the package has no $f"
done

# The manual pages as Debian keeps them: gzip -9n, each the page of the source tree; a page
# that only includes another (.so) is a link to that page.
man="$root/usr/share/man"
for page in "$source"/docs/*.[1-8]; do
  name=$(basename "$page")
  installed="$man/man${name##*.}/$name.gz"
  [ -e "$installed" ] || fail "the package has no ${installed#"$root/"}"
  if include=$(sed -n 's|^\.so man[1-8]/||p' "$page") && [ -n "$include" ]; then
    [ "$(readlink "$installed")" = "$include.gz" ] || fail "$name.gz is not a link to $include.gz"
  else
    gzip -dc "$installed" | cmp -s - "$page" || fail "$name.gz is not docs/$name"
  fi
done
uncompressed=$(find "$man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "manual pages left uncompressed: $uncompressed"

# /usr/share/doc/talvor: the README, the copyright file, the changelog of this version, the
# examples as they are in the source tree, and a commented session table to start from.
doc="$root/usr/share/doc/talvor"
gzip -dc "$doc/README.md.gz" | cmp -s - "$source/README.md" || fail "no README.md.gz of README.md"
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in the machine-readable format"
logged=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l- -SVersion) ||
  fail "changelog.gz does not parse"
[ "$logged" = "$version" ] || fail "changelog.gz ends at version $logged, not $version"
for example in "$source"/examples/*; do
  name=$(basename "$example")
  cmp -s "$doc/examples/$name" "$example" || fail "examples/$name is not the source tree's"
  if [ -x "$example" ]; then
    [ -x "$doc/examples/$name" ] || fail "examples/$name is not executable"
  fi
done
# The commented table, copied as the user's own, is a table: session A logs on.
mkdir -p "$work/home/.config/talvor"
cp "$doc/sessions.conf.example" "$work/home/.config/talvor/sessions.conf"
out=$(cd "$work" && env -u TALVOR_SESSIONS -u XDG_CONFIG_HOME HOME="$work/home" \
  "$root/usr/bin/talvor" "$doc/examples/logon.tal" </dev/null 2>&1)
case "$out" in
  *READY*) ;;
  *) fail "the table made of sessions.conf.example does not log on: $out" ;;
esac
# Its commented sessions, every one put in, make a table without a mistake.
sed 's/^# \([A-Z] \)/\1/' "$doc/sessions.conf.example" >"$work/every.conf"
printf 'QUERY_SESSIONS x 120\n' >"$work/query.tal"
out=$(TALVOR_SESSIONS="$work/every.conf" "$root/usr/bin/talvor" "$work/query.tal" 2>"$work/every.err")
[ ! -s "$work/every.err" ] || fail "the sessions of sessions.conf.example: $(cat "$work/every.err")"
case "$out" in
  *"length data: 5"*) ;;
  *) fail "sessions.conf.example does not name five sessions: $out" ;;
esac

# talvor from the unpacked folder, with the library beside it in ../lib.
cd "$work"
out=$("$root/usr/bin/talvor" "$source/examples/options.tal" </dev/null)
case "$out" in
  *"TALVOR ver 1.00"*"CONNECT_PS..........1"*) ;;
  *) fail "unexpected output of the unpacked talvor: $out" ;;
esac

# A REXX procedure through the unpacked libquillink.so: it starts the talvor in ../bin.
cat >"$work/package.rexx" <<'REXX'
call RxFuncAdd 'OPENQUIL', 'quillink', 'OPENQUIL'
call RxFuncAdd 'SENDQUIL', 'quillink', 'SENDQUIL'
h = OPENQUIL('\pipe\debian-package')
if \datatype(strip(h), 'W') then do; say 'OPENQUIL:' h; exit 1; end
say SENDQUIL(h, '-V')
call SENDQUIL h, 'closepipe'
REXX
# The library is in /usr/lib, where Regina finds it through the dynamic loader's own search;
# LD_LIBRARY_PATH stands for that folder here.
unset TALVOR_PROGRAM
out=$(LD_LIBRARY_PATH="$root/usr/lib" PATH=/usr/bin:/bin LD_PRELOAD="${REGINA_PRELOAD:-}" \
  regina "$work/package.rexx" 2>&1) ||
  fail "the REXX procedure failed: $out"
case "$out" in
  *"TALVOR ver 1.00"*) ;;
  *) fail "unexpected output of the REXX procedure: $out" ;;
esac

# The Python example as installed, libehllapi.so.1 found by the loader (LD_LIBRARY_PATH again
# standing for /usr/lib); Python's own allocations outlive it on purpose.
out=$(cd "$work" && env -u TALVOR_SESSIONS -u XDG_CONFIG_HOME HOME="$work/empty-home" \
  LD_LIBRARY_PATH="$root/usr/lib" LD_PRELOAD="${REGINA_PRELOAD:-}" ASAN_OPTIONS=detect_leaks=0 \
  python3 "$doc/examples/logon.py" 2>&1) || fail "the installed logon.py failed: $out"
case "$out" in
  *READY*) ;;
  *) fail "the installed logon.py printed: $out" ;;
esac

# The bash completion where bash-completion looks for each program's, offering the table's
# letters and the unpacked programs' options.
for program in talvor tubedemo talvor-host talvor-agent talvor-term; do
  cmp -s "$root/usr/share/bash-completion/completions/$program" "$source/completion/talvor" ||
    fail "no bash completion for $program"
done
"$source/tests/e2e/completion/completion_test.sh" \
  "$root/usr/share/bash-completion/completions/talvor-term" "$root/usr/bin" >/dev/null ||
  fail "the packaged bash completion"

# The systemd user units, where the user's service manager looks for them, as systemd reads
# them (where systemd-analyze is there; it wants the program's path, not the name it looks up).
units="$root/usr/lib/systemd/user"
for unit in talvor-agent.socket talvor-agent.service; do
  cmp -s "$units/$unit" "$source/systemd/$unit" || fail "the package has no $unit"
done
grep -qx 'ListenSequentialPacket=%t/talvor/talvor-agent.sock' "$units/talvor-agent.socket" ||
  fail "the socket unit does not listen where programs look for the agent"
if command -v systemd-analyze >/dev/null; then
  mkdir -m 0700 "$work/units" "$work/runtime"
  cp "$units/talvor-agent.socket" "$work/units/"
  sed "s|^ExecStart=talvor-agent$|ExecStart=$root/usr/bin/talvor-agent|" \
    "$units/talvor-agent.service" >"$work/units/talvor-agent.service"
  XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user --man=no \
    "$work/units/talvor-agent.socket" "$work/units/talvor-agent.service" ||
    fail "systemd-analyze finds fault with the units"
fi

# The manual pages' examples, read from the unpacked pages and run with the unpacked programs
# first on PATH and /usr/share/doc/talvor meaning the unpacked folder; their pipes in a folder
# of their own, since the source tree's examples test runs the same examples.
python3 "$examples_runner" --installed "$root" ||
  fail "a manual page's example failed"
