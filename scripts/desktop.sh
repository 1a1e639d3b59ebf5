#!/usr/bin/env bash
# Runs a command on a private desktop: an Xvfb screen with the openbox window
# manager and a private D-Bus session, all gone when the command ends. The
# application's X11 tests and end-to-end scripts run inside it.
# Usage: scripts/desktop.sh COMMAND [ARG]...
# QV_SCREEN sets the screen's size (default 1440x900x24).
set -euo pipefail

if [ -z "${QV_DESKTOP_INNER:-}" ]; then
  export QV_DESKTOP_INNER=1
  exec dbus-run-session -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

runtime=$(mktemp -d /tmp/qv-runtime-XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime

# -displayfd picks a free display number, so parallel runs never collide.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 "${QV_SCREEN:-1440x900x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 display <&"$fd" || { echo "desktop.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
