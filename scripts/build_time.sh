#!/usr/bin/env bash
# Times the build a newcomer waits for, from a fresh clone of this repository's
# committed HEAD: first `make run` (the packages checked, the configure step
# and the programs it starts), then what `make test` builds on top of it (the
# tests, the benchmarks, the ThreadSanitizer core and the walk's sanitized
# programs). Neither starts anything: the clone's run.sh, test.sh and walk.sh
# are replaced by programs that exit at once.
# No compiler cache takes part. Prints, for each, the time on the clock, the
# CPU time of every process of the build (user and system), the largest
# memory of one process and the most memory the build's processes held at
# once, then the heaviest steps. Run it on an otherwise idle machine:
#   scripts/build_time.sh [JOBS]     (JOBS: one per core by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillaro-build-time.XXXXXX")
trap 'kill "$sampler" 2>/dev/null || true; rm -rf "$work"' EXIT
sampler=

git clone -q "$root" "$work/quillaro"
cd "$work/quillaro"
printf '#!/bin/sh\nexit 0\n' >scripts/run.sh
printf '#!/bin/sh\nexit 0\n' >scripts/test.sh
printf '#!/bin/sh\nexit 0\n' >scripts/walk.sh
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CMAKE_BUILD_PARALLEL_LEVEL CI BUILD_TYPE
export CCACHE_DISABLE=1

# held_memory FILE: every half second, the resident memory (KiB) of all the
# processes whose command line names the clone, written as the largest so far.
held_memory() {
  local most=0 now
  while sleep 0.5; do
    now=$(ps -eo rss=,args= | awk -v dir="$work/" 'index($0, dir) { sum += $1 } END { print sum + 0 }')
    if [ "$now" -gt "$most" ]; then most=$now; echo "$most" >"$1"; fi
  done
}

# timed NAME MAKE-TARGET: builds it and prints its figures.
timed() {
  local name=$1 target=$2
  echo 0 >"$work/held"
  held_memory "$work/held" & sampler=$!
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" make -s "$target" JOBS="$jobs" >"$work/$target.log" 2>&1 ||
    { tail -30 "$work/$target.log"; echo "build_time: make $target failed" >&2; exit 1; }
  kill "$sampler"; wait "$sampler" 2>/dev/null || true
  read -r wall user sys one <"$work/time"
  awk -v name="$name" -v wall="$wall" -v user="$user" -v sys="$sys" -v one="$one" -v held="$(cat "$work/held")" 'BEGIN {
    printf "%-10s %6.0f s on the clock (%d min %02d s), CPU %6.0f s (user %.0f, system %.0f), one process at most %4.0f MiB, all at once at most %5.1f GiB\n",
      name, wall, wall / 60, wall % 60, user + sys, user, sys, one / 1024, held / 1048576 }'
}

echo "$(git -C "$root" log -1 --format='%h %cd' --date=short), $jobs jobs, $(nproc) cores," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
timed "make run" run
lines_before_tests=$(wc -l <build/.ninja_log)
timed "make test" test
echo "The heaviest steps of the two (seconds each, on the clock of its job):"
awk 'NR > 1 { print ($2 - $1) / 1000, $4 }' build/.ninja_log | sort -rn | sed -n '1,8s|^|  |p'
echo "Steps: $((lines_before_tests - 1)) for make run, $(($(wc -l <build/.ninja_log) - lines_before_tests)) more for make test."
