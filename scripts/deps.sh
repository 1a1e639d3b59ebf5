#!/usr/bin/env bash
# Installs the Debian packages that a build needs and that are missing.
# Usage: scripts/deps.sh [base|test|fuzz|app]...
set -euo pipefail

base=(cmake ninja-build g++ pkg-config libsqlite3-dev libicu-dev)
test=(libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev sox sqlite3 jq)
fuzz=(clang libclang-rt-14-dev)

wanted=("${base[@]}")
for group in "$@"; do
  case "$group" in
    base) ;;
    test) wanted+=("${test[@]}") ;;
    fuzz) wanted+=("${test[@]}" "${fuzz[@]}") ;;
    *) echo "deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
