#!/usr/bin/env bash
# Runs every benchmark binary of a build folder, then prints each figure that
# has a target beside that target. The whole-app benchmark runs on a private
# desktop of its own (scripts/desktop.sh), and its open popup once more on one
# with a compositor.
set -euo pipefail
build=${1:-build}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  runner=()
  [ "$name" = bench_whole_app ] && runner=("$(dirname "$0")/desktop.sh")
  "${runner[@]}" "$b" --benchmark_min_time=0.2 --benchmark_out="$results/$name.json" --benchmark_out_format=json || status=1
done
# What the open popup costs, once more on a desktop with a compositor.
if [ -x "$build/bench/bench_whole_app" ]; then
  echo "== bench_whole_app with a compositor"
  QV_COMPOSITOR=1 "$(dirname "$0")/desktop.sh" "$build/bench/bench_whole_app" --benchmark_filter=BM_OpenPopupOnAHeldRequest \
    --benchmark_out="$results/bench_whole_app_composited.json" --benchmark_out_format=json || status=1
fi
"$(dirname "$0")/bench_targets.sh" "$results" || status=1
exit $status
