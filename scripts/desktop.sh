#!/usr/bin/env bash
# Runs a command on a private desktop: an Xvfb screen with the openbox window
# manager and a private D-Bus session (which starts no service on demand),
# all gone when the command ends. The
# application's X11 tests and end-to-end scripts run inside it.
# Usage: scripts/desktop.sh COMMAND [ARG]...
# QV_SCREEN sets the screen's size (default 1440x900x24); QV_SCALE sets the
# programs' scale (QT_SCALE_FACTOR: QV_SCREEN=1366x768x24 QV_SCALE=1.5 is a
# laptop at 150 %). QV_COMPOSITOR=1
# adds a compositor (picom with its xrender back end, none of its own
# shadows or fades), so windows show translucent as most desktops show them;
# without it they are shaped, as on a desktop with no compositor. QV_WM=i3
# runs the i3 tiling window manager in place of openbox (its defaults
# otherwise); QV_BAR=1 gives it its bar, i3bar, at the screen's foot.
# QV_MONITORS splits the screen into RandR monitors, one WxH+X+Y each
# (QV_MONITORS='720x900+0+0 720x900+720+0' is two side by side, the first
# the primary one), each 96 pixels to the inch; QT_SCREEN_SCALE_FACTORS then
# scales each on its own.
set -euo pipefail

if [ -z "${QV_DESKTOP_INNER:-}" ]; then
  export QV_DESKTOP_INNER=1
  exec dbus-run-session --config-file="$(dirname "$0")/session-bus.conf" -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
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
case "${QV_WM:-openbox}" in
  openbox) openbox >/dev/null 2>&1 & ;;
  i3)
    # A config of its own: without one i3 would start its wizard and bar.
    printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$runtime/i3.config"
    [ "${QV_BAR:-}" = 1 ] && printf 'bar {\n  position bottom\n}\n' >>"$runtime/i3.config"
    i3 -c "$runtime/i3.config" >/dev/null 2>&1 & ;;
  *) echo "desktop.sh: unknown window manager '$QV_WM'" >&2; exit 2 ;;
esac
wm=$!
compositor=
# Each gets two seconds to leave, then is killed: an openbox replaced by
# another window manager can hang in its own exit, and must not hold up the run.
stop_desktop() {
  kill $compositor $wm $xvfb 2>/dev/null || true
  for _ in $(seq 40); do
    running=
    for process in $compositor $wm $xvfb; do kill -0 "$process" 2>/dev/null && running=1; done
    [ -z "$running" ] && break
    sleep 0.05
  done
  # What failed here is not the command's failure: its exit status stands.
  kill -9 $compositor $wm $xvfb 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap stop_desktop EXIT
# Waited for as long as a busy machine takes to start it: monitors set before
# it is up are lost, and a program started before it meets no window manager.
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
# After the window manager: the server's first look at its outputs would
# bring back the output's own monitor.
monitor=0
for geometry in ${QV_MONITORS:-}; do
  [[ $geometry =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "desktop.sh: bad monitor '$geometry'" >&2; exit 2; }
  width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
  # The first takes the place of the output's own monitor; the others have no output.
  output=none
  [ $monitor = 0 ] && output=screen
  xrandr --setmonitor "qv-$monitor" "$width/$((width * 254 / 960))x$height/$((height * 254 / 960))+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}" $output >/dev/null
  monitor=$((monitor + 1))
done
if [ "${QV_COMPOSITOR:-}" = 1 ]; then
  picom --backend xrender --config /dev/null >/dev/null 2>&1 &
  compositor=$!
  # Its window holds the compositor's selection once it draws.
  for _ in $(seq 100); do
    xwininfo -root -children 2>/dev/null | grep -q '"picom"' && break
    kill -0 $compositor 2>/dev/null || { echo "desktop.sh: picom did not start" >&2; exit 1; }
    sleep 0.05
  done
else
  unset QV_COMPOSITOR
fi
if [ -n "${QV_SCALE:-}" ]; then export QT_SCALE_FACTOR=$QV_SCALE; fi
"$@"
