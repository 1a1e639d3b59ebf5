#!/usr/bin/env bash
# The Makefile's build options and jobs, in a scratch copy with a cmake and a
# deps.sh that only note how they were called: a fresh `make build` installs
# the build's packages only and configures without tests, benchmarks or the
# ThreadSanitizer core; `make test` installs the test group and turns them on
# (in one configure on a fresh clone), and they stay on for a later `make
# build`; among them the walk's sanitized programs, which `make test`
# builds with everything else and, after the other tests, walks from fixed
# seeds for a bounded number of steps; `make walk` turns on the sanitized
# programs alone, builds them and walks from the seed given, for longer; the jobs come from JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else -jN;
# `make uninstall` removes what `make install` put below a prefix with a space.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "make_options: $*" >&2; exit 1; }

cd "$work"
cp "$root/Makefile" .
mkdir -p scripts tools
printf '#!/bin/sh\necho "deps $*" >>"$LOG"\n' >scripts/deps.sh
printf '#!/bin/sh\necho "tests $*" >>"$LOG"\n' >scripts/test.sh
cp "$root/scripts/uninstall.sh" scripts/
printf '#!/bin/sh\necho "walk $*" >>"$LOG"\n' >scripts/walk.sh
chmod +x scripts/*.sh
# cmake: a configure writes each -DNAME=VALUE into the cache, as cmake keeps
# them; an install puts one program below the prefix and lists it.
cat >tools/cmake <<'SH'
#!/bin/sh
echo "cmake $*" >>"$LOG"
[ "$1" = --build ] && exit 0
if [ "$1" = --install ]; then
  mkdir -p "$4/bin" && touch "$4/bin/Quillaro" && echo "$4/bin/Quillaro" >"$2/install_manifest.txt"
  exit 0
fi
while [ $# -gt 0 ]; do
  case "$1" in
    -B) build=$2; shift ;;
    -D*=*) set_option=${1#-D}; name=${set_option%%=*}
           mkdir -p "$build"; touch "$build/CMakeCache.txt" "$build/build.ninja"
           sed -i "/^$name:BOOL=/d" "$build/CMakeCache.txt"
           echo "$name:BOOL=${set_option#*=}" >>"$build/CMakeCache.txt" ;;
  esac
  shift
done
SH
chmod +x tools/cmake
export PATH=$work/tools:$PATH LOG=$work/log
unset JOBS CMAKE_BUILD_PARALLEL_LEVEL MAKEFLAGS CI
# Every part, whatever this machine's processors (a small one's below).
export ALL_PARTS=1

# step NAME MAKE-ARGS...: runs make quietly with a fresh log.
step() { name=$1; shift; : >"$LOG"; make -s "$@" >/dev/null 2>&1 || fail "$name: make $* failed"; }
has() { grep -qx -- "$1" "$LOG" || fail "$name: no line '$1' in: $(cat "$LOG")"; }
hasnt() { ! grep -q -- "$1" "$LOG" || fail "$name: '$1' in: $(cat "$LOG")"; }
options() { for option in BUILD_TESTING QV_BENCH QV_TSAN QV_WALK; do grep -qx "$option:BOOL=$1" "$2/CMakeCache.txt" ||
  fail "$name: $option is not $1 in $2"; done; }
configures() { [ "$(grep -c -- '^cmake -S' "$LOG")" = "$1" ] || fail "$name: not $1 configure(s): $(cat "$LOG")"; }

step "a fresh make build" build BUILD=one JOBS=1
has "deps base"; hasnt "deps test"; configures 1; options OFF one

step "make test after make build" test BUILD=one JOBS=1 WALK_TEST_SEED=4 WALK_TEST_STEPS=50 WALK_TEST_SECONDS=60
has "deps test"; configures 1; options ON one; has "cmake --build one -j 1"
[ "$(grep -x -e "tests one 1" -e "walk --build one/sanitized --seed 4 --steps 50 --seconds 60 --all" "$LOG")" = \
  "$(printf 'tests one 1\nwalk --build one/sanitized --seed 4 --steps 50 --seconds 60 --all')" ] ||
  fail "$name: not the tests, then the walk over the sanitized programs: $(cat "$LOG")"

step "make walk" walk BUILD=one JOBS=1 WALK_SECONDS=5 WALK_SEED=3
configures 0; has "cmake --build one -j 1 --target QuillaroSanitized quillaro-hook-sanitized fake-notification-server clipboard-owner"
has "walk --build one/sanitized --seconds 5 --seed 3 --all"

step "a fresh make walk" walk BUILD=four JOBS=1 WALK_SECONDS=5
configures 1; grep -qx "QV_WALK:BOOL=ON" four/CMakeCache.txt || fail "$name: the sanitized programs are not on"
grep -qx "BUILD_TESTING:BOOL=OFF" four/CMakeCache.txt || fail "$name: the tests were turned on"

step "make build after make test" build BUILD=one JOBS=1
configures 0; options ON one

step "a fresh make test" test BUILD=two JOBS=1
configures 1; options ON two
[ "$(head -1 "$LOG")" = "deps test" ] || fail "$name: configured before the test packages were there: $(cat "$LOG")"

step "a fresh make install" install BUILD=three JOBS=1 PREFIX="$work/a b"
hasnt "deps test"; options OFF three
[ -f "$work/a b/bin/Quillaro" ] || fail "$name: nothing installed below the prefix"
step "make uninstall" uninstall BUILD=three
[ ! -e "$work/a b/bin" ] || fail "$name: left $(find "$work/a b")"

# Fewer than four processors: the tests and the walk's programs, not the
# benchmarks nor the ThreadSanitizer copy.
ALL_PARTS= taskset -c 0 make -s test BUILD=five JOBS=1 >/dev/null 2>&1 || fail "make test on one processor failed"
name="make test on one processor"
for option in BUILD_TESTING=ON QV_WALK=ON QV_BENCH=OFF QV_TSAN=OFF; do
  grep -qx "${option%=*}:BOOL=${option#*=}" five/CMakeCache.txt || fail "$name: ${option%=*} is not ${option#*=}"
done

step "JOBS" build BUILD=one JOBS=5 -j3; has "cmake --build one -j 5"
CMAKE_BUILD_PARALLEL_LEVEL=3 step "CMAKE_BUILD_PARALLEL_LEVEL" build BUILD=one -j2; has "cmake --build one -j 3"
step "make's -j" build BUILD=one -j2; has "cmake --build one -j 2"
step "no limit" build BUILD=one; has "cmake --build one -j $(nproc)"
echo "make_options: ok"
