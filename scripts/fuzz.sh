#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, starting from its checked-in corpus.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for f in "$build"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  corpus="$root/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  # A target's dictionary, and its own flags (after the defaults, so they win).
  extra=()
  [ -f "$root/fuzz/$name.dict" ] && extra+=("-dict=$root/fuzz/$name.dict")
  [ -f "$root/fuzz/$name.options" ] && read -r -a options < "$root/fuzz/$name.options" && extra+=("${options[@]}")
  echo "== fuzz $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -max_len=65536 "${extra[@]}" "$work" || status=1
  rm -rf "$work"
done
exit $status
