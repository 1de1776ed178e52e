#!/usr/bin/env bash
# Shows the main window under a virtual X display (Xvfb) and saves a PNG of
# the whole screen.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png] [PROGRAM [ARGS...]]
#
# BUILD_DIR defaults to build, OUTPUT to docs/screenshot.png, PROGRAM to
# BUILD_DIR/app/korva410. Needs the Debian packages xvfb, x11-utils (xwininfo)
# and imagemagick (import). The window is given a moment to appear and paint
# (SCREENSHOT_DELAY seconds, 3 by default), the window whose title starts with
# WINDOW_TITLE ("Quelmar Vibration Monitoring" by default) is captured, or the
# whole screen when no such window is found or SCREENSHOT_ROOT=1, and the
# program is ended.
#
# SCREENSHOT_SCREEN  the virtual screen, WIDTHxHEIGHTxDEPTH (1100x760x24)
# SCREENSHOT_SCALE   the scale factor, as a desktop's display scaling (1)
# SCREENSHOT_THEME   a Qt platform theme, e.g. gtk3 with GTK_THEME=Adwaita:dark (none)
# SCREENSHOT_ACTIONS a shell command run on the display before the capture,
#                    e.g. xdotool clicks (none)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs/screenshot.png}
shift $(( $# > 2 ? 2 : $# ))
if (($#)); then
    program=("$@")
else
    program=("$build/app/korva410")
fi
[ -x "${program[0]}" ] || { echo "no program at ${program[0]}: build first" >&2; exit 1; }
for tool in Xvfb import xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-utils imagemagick)" >&2; exit 1; }
done
title=${WINDOW_TITLE:-Quelmar Vibration Monitoring}
mkdir -p "$(dirname "$out")"

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done

screen=${SCREENSHOT_SCREEN:-1100x760x24}
scale=${SCREENSHOT_SCALE:-1}
Xvfb ":$display" -screen 0 "$screen" -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

# The Fusion style, one scale factor, no desktop theme unless asked for: the same look on every machine.
DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_QPA_PLATFORMTHEME="${SCREENSHOT_THEME:-}" \
    QT_SCALE_FACTOR="$scale" QT_ENABLE_HIGHDPI_SCALING=0 \
    "${program[@]}" >/dev/null 2>&1 &
app_pid=$!
sleep "${SCREENSHOT_DELAY:-3}"
kill -0 "$app_pid" 2>/dev/null || { echo "the program ended before the screenshot" >&2; exit 1; }

if [ -n "${SCREENSHOT_ACTIONS:-}" ]; then
    DISPLAY=":$display" bash -c "$SCREENSHOT_ACTIONS"
    sleep 1
fi

window=
if [ "${SCREENSHOT_ROOT:-0}" != 1 ]; then
    window=$(DISPLAY=":$display" xwininfo -root -tree 2>/dev/null \
        | grep -F "\"$title" | head -n 1 | awk '{print $1}')
fi
DISPLAY=":$display" import -window "${window:-root}" "$out"
echo "$out"
