#!/usr/bin/env bash
# Runs every test of a build folder.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
cd "$build"
ctest --output-on-failure --timeout 600 -j "$jobs"
