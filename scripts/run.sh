#!/usr/bin/env bash
# Starts Quillaro from a build folder.
set -euo pipefail
build=${1:-build}
echo "Built into $build/bin. There is no program to start yet."
