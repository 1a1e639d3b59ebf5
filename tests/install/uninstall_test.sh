#!/usr/bin/env bash
# Installs a build below a prefix whose name holds a space and other
# characters a shell splits or expands, then uninstalls it as `make uninstall`
# does: every installed file is named as removed, and nothing is left, not
# even the folders the install made.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "uninstall: $*" >&2; exit 1; }

prefix="$work/a b's * [x]"
cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$build/install_manifest.txt" "$work/installed"
installed=$(find "$prefix" -type f | sort)
[ -n "$installed" ] || fail "nothing was installed"

"$root/scripts/uninstall.sh" "$work/installed" >"$work/said"
[ ! -e "$prefix" ] || fail "left behind: $(find "$prefix")"
while IFS= read -r file; do
  grep -qxF "removed $file" "$work/said" || fail "did not say it removed $file: $(cat "$work/said")"
done <<<"$installed"
[ ! -e "$work/installed" ] || fail "the record of the install is still there"

# A second uninstall finds nothing to do and says so.
"$root/scripts/uninstall.sh" "$work/installed" | grep -q 'nothing to remove' || fail "a second run did not say there was nothing"
echo "uninstall: 1 passed, 0 failed"
