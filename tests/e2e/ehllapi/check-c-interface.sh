#!/usr/bin/env bash
# The C interface as a program outside the project meets it: the build tree installed into a
# fresh prefix; the library exporting its entry points only; the header compiled as C99 and
# C++, in both conventions of hllapi; the C example built with pkg-config and with
# find_package(talvor), the manual page's example built too, the C and Python examples logging
# on to the demo host, and so do programs written for a PC emulator's EHLLAPI, built with
# nothing but cc and pkg-config.
#   check-c-interface.sh BUILD_DIR SOURCE_DIR [PRELOAD]
# PRELOAD is put in LD_PRELOAD for the programs that load the library (a sanitizer build's
# runtimes), and for nothing else.
set -euo pipefail
build=$1
source=$2
preload=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "$*" >&2
  exit 1
}

library=$(echo "$prefix"/lib*/libehllapi.so.1)
[ -e "$library" ] || fail "no libehllapi.so.1 under $prefix"
libdir=$(dirname "$library")
[ -e "$prefix/include/talvor/hllapi.h" ] || fail "missing include/talvor/hllapi.h"
for page in libehllapi HLLAPI hllapiBounded hllapiExplained hllapi hllapiStandard hllapiAsync \
  hllapiCancelRequest; do
  [ -e "$prefix/share/man/man3/$page.3.gz" ] || fail "missing share/man/man3/$page.3.gz"
done

exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "HLLAPI hllapi hllapiAsync hllapiBounded hllapiCancelRequest hllapiExplained hllapiStandard " ] || fail "libehllapi exports: $exports"

export PKG_CONFIG_PATH=$libdir/pkgconfig
cflags=$(pkg-config --cflags libehllapi)
libs=$(pkg-config --libs libehllapi)

# Every name of the header, in C99 and in C++.
printf '#include <talvor/hllapi.h>\nint main(void) { return HLLAPI_COPY_PS - 5; }\n' \
  >"$scratch/names.c"
gcc -std=c99 -pedantic -Wall -Wextra -Werror $cflags -c "$scratch/names.c" -o "$scratch/c.o"
g++ -x c++ -std=c++11 -pedantic -Wall -Wextra -Werror $cflags -c "$scratch/names.c" \
  -o "$scratch/cxx.o"
gcc -std=c99 -pedantic -Wall -Wextra -Werror -DHLLAPI_STANDARD $cflags -c "$scratch/names.c" \
  -o "$scratch/standard.o"

gcc -std=c99 -pedantic -Wall -Wextra -Werror $cflags "$source/examples/logon.c" $libs \
  -o "$scratch/logon"

# The manual page's example, its roff escapes undone.
gzip -dc "$prefix/share/man/man3/libehllapi.3.gz" | sed -n '/^\.SH EXAMPLES/,/^\.fi/p' |
  sed -e '1,/^\.nf/d' -e '/^\.fi/d' -e 's/\\e/\\/g' >"$scratch/manpage.c"
gcc -std=c99 -pedantic -Wall -Wextra -Werror $cflags "$scratch/manpage.c" $libs \
  -o "$scratch/manpage"

# A CMake project of its own that finds the installed package.
mkdir "$scratch/consumer"
cat >"$scratch/consumer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(talvor 1 REQUIRED)
add_executable(logon "$source/examples/logon.c")
target_link_libraries(logon PRIVATE talvor::ehllapi)
EOF
cmake -S "$scratch/consumer" -B "$scratch/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" \
  >/dev/null
cmake --build "$scratch/consumer/build" >/dev/null

# No session table of the user's: session A is the built-in demo host.
mkdir "$scratch/home"
run() {
  env -u TALVOR_SESSIONS HOME="$scratch/home" XDG_CONFIG_HOME= LD_LIBRARY_PATH="$libdir" \
    LD_PRELOAD="$preload" "$@"
}
# Each example prints the READY screen: 24 rows.
check() {
  local what=$1 out
  shift
  out=$(run "$@") || fail "$what failed: $out"
  case "$out" in
    *"READY"*) ;;
    *) fail "$what printed: $out" ;;
  esac
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 24 ] || fail "$what printed not 24 rows: $out"
}
check "logon.c" "$scratch/logon"
check "logon.c built with find_package" "$scratch/consumer/build/logon"
# Python's own allocations outlive it on purpose: no leak report for the interpreter.
ASAN_OPTIONS=detect_leaks=0 check "logon.py" python3 "$source/examples/logon.py"
# Programs written for a PC emulator: the enhanced and the standard convention, and ctypes.
migrating=$source/tests/e2e/ehllapi/migrating
for convention in enhanced standard; do
  cc "$migrating/$convention.c" $(pkg-config --cflags --libs libehllapi) \
    -o "$scratch/$convention"
  out=$(run "$scratch/$convention") || fail "$convention.c failed: $out"
  [ "$out" = "$convention: logged on, A has 24 rows of 80" ] || fail "$convention.c printed: $out"
done
out=$(ASAN_OPTIONS=detect_leaks=0 run python3 "$migrating/enhanced.py") ||
  fail "enhanced.py failed: $out"
[ "$out" = "enhanced.py: logged on, A has 24 rows of 80" ] || fail "enhanced.py printed: $out"
out=$(run "$scratch/manpage") || fail "the manual page's example failed: $out"
[ -n "$out" ] || fail "the manual page's example printed nothing"
