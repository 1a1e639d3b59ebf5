#!/usr/bin/env bash
# Pictures of what the user sees, for the README: the real Quillaro at twice
# the pixels on a private desktop (run inside scripts/desktop.sh, with
# QV_COMPOSITOR=1 as most desktops have a compositor), with the demo chats and
# a home where Claude Code and Codex are installed. Each picture is taken from
# the screen, with the desktop behind the window and room for its shadow, once
# the window has stopped moving.
# Usage: scripts/screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR OUT_DIR}" && pwd)
out=${2:?usage: screenshots.sh BUILD_DIR OUT_DIR}
mkdir -p "$out"
scale=2

home=$(mktemp -d /tmp/qv-screenshots-XXXXXX)
app=
trap '[[ -n $app ]] && kill "$app" 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
state=$home/.local/share/quillaro
mkdir -p "$state" "$home/.claude" "$home/.codex"
echo '{"onboardingV1Seen": true, "demoSessions": true}' >"$state/defaults.json"

# until SECONDS COMMAND...: runs COMMAND until it succeeds; fails after SECONDS.
until_ok() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < end)) || { echo "screenshots.sh: gave up waiting for: $*" >&2; return 1; }
        sleep 0.1
    done
}

panel_id() { xdotool search --onlyvisible --name '^Quillaro$' 2>/dev/null | head -1; }
# card WINDOW: sets X, Y, WIDTH and HEIGHT to where the window's card shows,
# within the margin it keeps for its shadow (named in _GTK_FRAME_EXTENTS).
card() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local extents
    extents=$(xprop -id "$1" _GTK_FRAME_EXTENTS 2>/dev/null || true)
    if [[ $extents =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]]; then
        X=$((X + BASH_REMATCH[1])) WIDTH=$((WIDTH - BASH_REMATCH[1] - BASH_REMATCH[2]))
        Y=$((Y + BASH_REMATCH[3])) HEIGHT=$((HEIGHT - BASH_REMATCH[3] - BASH_REMATCH[4]))
    fi
}
shows() { [[ -n $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]; }
gone() { ! shows "$1"; }
# click X Y: a click at a spot of the panel, in the panel's own points.
click() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    card "$(panel_id)"
    xdotool mousemove $((X + $1 * scale)) $((Y + $2 * scale)) click 1
}
# area WINDOW: the window's card on the screen with a margin for its
# shadow, kept on the screen, as an ImageMagick geometry.
area() {
    local X Y WIDTH HEIGHT WINDOW SCREEN margin=$((24 * scale))
    card "$1"
    local left=$((X > margin ? X - margin : 0)) top=$((Y > margin ? Y - margin : 0))
    local right=$((X + WIDTH + margin < 2880 ? X + WIDTH + margin : 2880))
    local bottom=$((Y + HEIGHT + margin < 1800 ? Y + HEIGHT + margin : 1800))
    echo "$((right - left))x$((bottom - top))+$left+$top"
}
# still WINDOW FILE: writes the window's picture once it has not changed for
# 1.5 s (the panel's opening holds a still, empty card for a while), small
# live parts (a face blinking, a spinner) aside: under 1 % of its pixels.
still() {
    local previous=$home/previous.png current=$home/current.png same=0
    import -window root -crop "$(area "$1")" +repage "$previous"
    for _ in $(seq 80); do
        sleep 0.25
        import -window root -crop "$(area "$1")" +repage "$current"
        local changed pixels
        changed=$(compare -metric AE "$previous" "$current" null: 2>&1 || true)
        pixels=$(identify -format '%[fx:w*h]' "$current")
        if awk -v changed="${changed%% *}" -v pixels="$pixels" 'BEGIN { exit !(changed * 100 < pixels) }'; then
            if ((++same == 6)); then
                mv "$current" "$2"
                return 0
            fi
        else
            same=0
        fi
        mv "$current" "$previous"
    done
    echo "screenshots.sh: $2 never stood still" >&2
    return 1
}

# A plain desktop behind the windows, as the glow, the chip and the popup
# are seen over one. Set as desktops set it (the root's pixmap named in
# _XROOTPMAP_ID): the compositor paints only a background it can find, and
# leaves old frames on the screen where it finds none.
hsetroot -solid '#b4c2cf'
xdotool mousemove 500 400
QV_DEMO=1 QT_SCALE_FACTOR=$scale HOME=$home QUILLARO_SOUND_FILE=$home/sound.wav \
    "$build/bin/Quillaro" --home "$home" >"$home/quillaro.log" 2>&1 &
app=$!
until_ok 20 test -S "$state/quillaro.sock"

# The panel, as a second launch opens it: its home.
"$build/bin/Quillaro" --home "$home"
until_ok 20 shows Quillaro
still "$(panel_id)" "$out/panel-home.png"

# The agents page, from the home's Agents card.
click 200 100
still "$(panel_id)" "$out/agents.png"

# Back on the home, its first chat, which asks for a permission.
click 25 69
still "$(panel_id)" "$home/home.png"
click 121 312
still "$(panel_id)" "$out/chat.png"

# A held permission request: the alert chip and the glow by the pointer.
# Escape goes back a page (the chat to the home) before it closes the panel.
escape_closes() { xdotool key Escape; sleep 0.5; gone Quillaro; }
until_ok 10 escape_closes
xdotool mousemove 700 700
printf '%s' '{"session_id":"s-1","hook_event_name":"PermissionRequest","cwd":"/home/u/shop","tool_name":"Bash","tool_input":{"command":"npm run deploy","description":"Deploy the shop"}}' |
    HOME=$home "$build/bin/quillaro-hook" --agent claude --event PermissionRequest >/dev/null &
until_ok 20 shows "Quillaro alert"
# The chip's window and the pointer with room for the glow around it.
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^Quillaro alert$' | head -1)")"
left=$((X < 580 ? X - 40 : 540)) top=$((Y < 580 ? Y - 40 : 540))
right=$((X + WIDTH > 820 ? X + WIDTH + 40 : 860)) bottom=$((Y + HEIGHT > 820 ? Y + HEIGHT + 40 : 860))
import -window root -crop $((right - left))x$((bottom - top))+$left+$top +repage "$out/alert.png"

# The shortcut: the popup on the pointer's screen, on the chat that asks.
xdotool key ctrl+alt+space
until_ok 20 shows Quillaro
still "$(panel_id)" "$out/popup.png"

echo "screenshots.sh: wrote $(ls "$out" | tr '\n' ' ')"
