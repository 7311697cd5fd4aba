#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and runs the installed talvor from there.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/talvor share/man/man1/talvor.1.gz; do
  [ -e "$prefix/$f" ] || { echo "missing $f" >&2; exit 1; }
done
ls "$prefix"/lib*/libehllapi.so* >/dev/null
# The installed program runs from anywhere with the installed library.
cd "$prefix"
out=$("$prefix/bin/talvor" "$source/examples/options.tal" </dev/null)
case "$out" in
  *"TALVOR ver 1.00"*"CONNECT_PS..........1"*) ;;
  *) echo "unexpected output: $out" >&2; exit 1 ;;
esac
