#!/usr/bin/env bash
# Installs the Debian packages that a build needs and that are missing.
# Usage: scripts/deps.sh [base|test|fuzz]...
# base builds every program (the core, the helper, the host and the Qt app);
# test adds the test and benchmark libraries and the desktop that the
# application's tests run against (Xvfb, openbox, picom, a desktop background,
# a tray, a panel with a task bar, two notification servers, xdotool, a private
# D-Bus, and i3 for the tests under a tiling window manager), the X
# extensions the whole-app benchmark watches with, and the locale sources
# the tests make a German and a Turkish locale from, the faces the tests set
# as another machine's defaults (fonts-urw-base35) and the face a desktop
# draws the invisible direction marks in (fonts-noto-core), newuidmap for the tests
# that play a second user without root, and an audio server (PulseAudio and its
# pactl) for the tests that play sounds through one; the walk over the
# whole program (python3, and its X library to ask the program
# whether it has caught up) resizes the screen and switches layouts; the
# gating's proofs run the programs a planted work area would take over
# (ripgrep, less, script, perl, node), the shells users type into (zsh,
# and fish, typed into on a terminal of tmux's) and direnv, whose prompt hook
# rebuilds the terminal's environment.
set -euo pipefail

base=(cmake ninja-build ccache g++ lld pkg-config libsqlite3-dev libicu-dev icu-devtools
      qt6-base-dev qt6-svg-dev libpulse-dev
      libxcb1-dev libxcb-keysyms1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-shape0-dev libglib2.0-dev
      libxkbcommon-x11-dev
      fonts-dejavu-core fonts-inter)
test=(libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libxcb-damage0-dev libxcb-xtest0-dev sox sqlite3 jq
      python3 python3-xlib xvfb xauth xdotool x11-utils x11-xserver-utils x11-xkb-utils openbox i3-wm picom hsetroot trayer tint2 dunst lxqt-notificationd libglib2.0-bin dbus-bin imagemagick desktop-file-utils file
      locales uidmap fonts-urw-base35 fonts-noto-core pulseaudio pulseaudio-utils ripgrep less bsdutils perl nodejs zsh fish tmux direnv)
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

# One query for all of them, the quick way to find that none is missing.
# (It fails when one is unknown to dpkg; the others are still listed.)
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null || true; } |
  awk '$1 == "ii" { printf "%s ", $2 }')"
missing=()
for pkg in "${wanted[@]}"; do
  [[ $installed == *" $pkg "* ]] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
