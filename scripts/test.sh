#!/usr/bin/env bash
# Runs every test of a build folder, on a private desktop for the
# application's tests that need a real X server.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$build"
exec "$root/scripts/desktop.sh" ctest --output-on-failure --timeout 600 -j "$jobs"
