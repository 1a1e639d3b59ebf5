#!/usr/bin/env bash
# Plays the random walk over the whole program (tests/walk/walk.py) on
# private desktops: each desktop its own Xvfb, window manager and program.
# Usage: scripts/walk.sh [--build DIR] [--seconds S] [--steps N] [--seed N | --replay FILE]
#                        [--all | --desktop NAME]...
# Each walk ends after N steps or S seconds, whichever comes first; --replay
# plays the steps a walk kept in FILE (named in what it found) again.
# The desktops: ratio1, ratio2 (twice the pixels), ratio1-compositor and
# ratio2-compositor (with picom); --all plays the four side by side (one
# after another on a machine of fewer than four processors). The
# desktops in the order given play the seeds N, N+1...; without --seed each
# gets a new one, printed. A finding prints the command that plays its steps
# again. Ends non-zero when a walk found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/sanitized
seconds=
steps=
seed=
replay=
desktops=()
statuses=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --steps) steps=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --replay) replay=$(realpath "$2"); shift 2 ;;
    --desktop) desktops+=("$2"); shift 2 ;;
    --all) desktops+=(ratio1 ratio2 ratio1-compositor ratio2-compositor); shift ;;
    *) echo "walk.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
[ ${#desktops[@]} -gt 0 ] || desktops=(ratio1)
for program in Quillaro quillaro-hook; do
  [ -x "$build/bin/$program" ] || { echo "walk.sh: no $build/bin/$program (make asan builds it)" >&2; exit 2; }
done
# The desktop's notification server, a test program of the build folder above.
notifications=
for folder in "$build/bin" "$build/../bin"; do
  [ -x "$folder/fake-notification-server" ] && { notifications=$(cd "$folder" && pwd)/fake-notification-server; break; }
done
[ -n "$notifications" ] || { echo "walk.sh: no fake-notification-server beside $build (make asan builds it)" >&2; exit 2; }
# Another program's clipboard, a test program there too.
clipboard_owner=
for folder in "$build/bin" "$build/../bin"; do
  [ -x "$folder/clipboard-owner" ] && { clipboard_owner=$(cd "$folder" && pwd)/clipboard-owner; break; }
done
[ -n "$clipboard_owner" ] || { echo "walk.sh: no clipboard-owner beside $build (make asan builds it)" >&2; exit 2; }

logs=$(mktemp -d /tmp/qv-walks-XXXXXX)
pids=()
for desktop in "${desktops[@]}"; do
  # Twice the pixels on a screen of twice the size, as a HiDPI laptop's.
  case "$desktop" in
    ratio1|ratio1-compositor) scale=1 screen=1440x900x24 ;;
    ratio2|ratio2-compositor) scale=2 screen=2880x1800x24 ;;
    *) echo "walk.sh: unknown desktop '$desktop'" >&2; exit 2 ;;
  esac
  compositor=
  [[ $desktop == *-compositor ]] && compositor=1
  walk=()
  [ -n "$seconds" ] && walk+=(--seconds "$seconds")
  [ -n "$steps" ] && walk+=(--steps "$steps")
  if [ -n "$replay" ]; then
    walk+=(--replay "$replay")
  else
    walk+=(--seed $(( ${seed:-(RANDOM << 15 | RANDOM)} + ${#pids[@]} )))
  fi
  # Each desktop with a D-Bus session of its own, also when this runs on one.
  # Debian's python3, which has the X library the walk pings the program with.
  QV_COMPOSITOR=$compositor QV_SCREEN=$screen env -u QV_DESKTOP_INNER "$root/scripts/desktop.sh" \
    /usr/bin/python3 "$root/tests/walk/walk.py" --build "$build" --notifications "$notifications" --clipboard-owner "$clipboard_owner" --scale "$scale" --name "$desktop" "${walk[@]}" \
    --log-dir "$logs" --again "scripts/walk.sh --build $build --desktop $desktop" >"$logs/$desktop.out" 2>&1 &
  pids+=($!)
  # On fewer than four processors the desktops play one after another: side
  # by side, their sanitized programs would starve each other of the
  # processor for seconds at a time, which no user's machine does.
  if [ "$(nproc)" -lt 4 ]; then
    if wait "$!"; then statuses+=(0); else statuses+=(1); fi
  fi
done

passed=0 failed=0
for i in "${!desktops[@]}"; do
  desktop=${desktops[$i]}
  if [ -n "${statuses[$i]:-}" ]; then status=${statuses[$i]}; else status=0; wait "${pids[$i]}" || status=1; fi
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    tail -n 1 "$logs/$desktop.out"
  else
    failed=$((failed + 1))
    cat "$logs/$desktop.out"
  fi
done
echo "walks: $passed passed, $failed failed"
# What a finding needs stays: every step and the program's output.
[ "$failed" -eq 0 ] && rm -rf "$logs"
[ "$failed" -eq 0 ]
