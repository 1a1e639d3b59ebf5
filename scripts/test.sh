#!/usr/bin/env bash
# Runs every test of a build folder, on a private desktop for the
# application's tests that need a real X server; then the tests of how the
# windows look (named *Looks.*) once more on a desktop with a compositor.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$build"
# The desktop's programs (the window manager's titles, a bar) draw with the
# tests' own fonts too, as the test programs do.
export FONTCONFIG_PATH=$root/tests/app_support/fonts FONTCONFIG_FILE=faces.conf
"$root/scripts/desktop.sh" ctest --output-on-failure --timeout 600 -j "$jobs"
QV_COMPOSITOR=1 "$root/scripts/desktop.sh" ctest --output-on-failure --timeout 600 -j "$jobs" -R 'Looks\.'
