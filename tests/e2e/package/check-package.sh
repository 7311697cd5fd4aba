#!/usr/bin/env bash
# Makes the Debian package of the build tree, checks its name and Depends:, unpacks it with
# dpkg-deb -x and runs the unpacked talvor and a REXX procedure from there. REGINA_PRELOAD, when
# set, is what regina needs in LD_PRELOAD (the sanitizer runtimes of a sanitizer build).
set -euo pipefail
cpack=$1
build=$2
source=$3
version=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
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
for f in usr/bin/talvor usr/bin/tubedemo usr/lib/libquillink.so usr/share/man/man1/talvor.1; do
  [ -e "$root/$f" ] || fail "the package has no $f"
done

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
unset TALVOR_PROGRAM
out=$(REGINA_ADDON_DIR="$root/usr/lib" PATH=/usr/bin:/bin LD_PRELOAD="${REGINA_PRELOAD:-}" \
  regina "$work/package.rexx" 2>&1) ||
  fail "the REXX procedure failed: $out"
case "$out" in
  *"TALVOR ver 1.00"*) ;;
  *) fail "unexpected output of the REXX procedure: $out" ;;
esac
