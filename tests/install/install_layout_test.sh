#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop needs:
# both programs side by side, a valid desktop entry that names the installed
# program by its path, the icon in every hicolor size, each a PNG of its own
# size, and a helper without debug information to copy on connect.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
fail() { echo "install_layout: $*" >&2; exit 1; }

for program in Quillaro quillaro-hook; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
entry=$prefix/share/applications/quillaro.desktop
[ -f "$entry" ] || fail "the desktop entry is missing"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'StartupWMClass=Quillaro' "$entry" || fail "the entry has no StartupWMClass"
# A session's PATH often lacks the prefix's bin: the entry names the program by its path.
grep -qx "Exec=$prefix/bin/Quillaro" "$entry" || fail "the entry starts $(grep '^Exec=' "$entry")"
grep -qx "TryExec=$prefix/bin/Quillaro" "$entry" || fail "the entry tries $(grep '^TryExec=' "$entry")"

for size in 16 24 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quillaro.png
  [ -f "$icon" ] || fail "the ${size} px icon is missing"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size} px icon is $(file -b "$icon")"
done

# Connecting copies the built helper into the state folder: it carries no debug information.
file -b "$build/bin/quillaro-hook" | grep -q ', stripped' || fail "the built helper is $(file -b "$build/bin/quillaro-hook")"

# The installed helper answers an agent by itself: no service, the safe default.
answer=$(echo '{"session_id":"s","hook_event_name":"Notification"}' |
  QUILLARO_HOME="$prefix/home" "$prefix/bin/quillaro-hook" --agent claude --event Notification)
[ "$answer" = "" ] || [ "${answer:0:1}" = "{" ] || fail "the installed helper answered: $answer"
echo "install_layout: 1 passed, 0 failed"
