#!/usr/bin/env bash
# Captures the screenshots under docs/ with scripts/screenshot.sh, each with the
# tool on the simulated module (scripts/start.sh):
#   setup-dialog.png          the "Setup" dialog with its port list open
#   screen-1280x720-100.png   a 1280x720 screen at 100 %
#   screen-1920x1080-150.png  a 1920x1080 screen at 150 % (the window in its scroll area)
#   dark-desktop.png          under a dark desktop palette (qt6ct's "darker" colour scheme)
# Needs xvfb, x11-utils, imagemagick, xdotool and, for the dark one, qt6ct.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
docs=$here/docs
shot=$here/scripts/screenshot.sh
start=$here/scripts/start.sh
export KORVA410_BUILD=$build
# A settings folder of its own: nothing remembered from earlier runs.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

# Opens "Setup" (its button's centre in the window) and then the port list.
open_setup='w=$(xdotool search --sync --name "^Quelmar Vibration Monitoring" | head -n 1)
xdotool mousemove --window "$w" 936 568 click 1
sleep 1.5
xdotool key alt+Down'
SCREENSHOT_SCREEN=1280x720x24 SCREENSHOT_ROOT=1 SCREENSHOT_ACTIONS=$open_setup \
    "$shot" "$build" "$docs/setup-dialog.png" "$start"

SCREENSHOT_SCREEN=1280x720x24 SCREENSHOT_ROOT=1 "$shot" "$build" "$docs/screen-1280x720-100.png" "$start"

# Scrolled to the bottom right, where "Connect", "Save" and "Send" sit.
scroll='w=$(xdotool search --sync --name "^Quelmar Vibration Monitoring" | head -n 1)
xdotool mousemove --window "$w" 400 300
for _ in $(seq 10); do xdotool click 5; done'
SCREENSHOT_SCREEN=1920x1080x24 SCREENSHOT_SCALE=1.5 SCREENSHOT_ROOT=1 SCREENSHOT_ACTIONS=$scroll \
    "$shot" "$build" "$docs/screen-1920x1080-150.png" "$start"

mkdir -p "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<CONF
[Appearance]
custom_palette=true
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
style=Fusion
CONF
SCREENSHOT_SCREEN=1100x760x24 SCREENSHOT_THEME=qt6ct "$shot" "$build" "$docs/dark-desktop.png" "$start"
