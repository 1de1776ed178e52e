#!/usr/bin/env bash
# Screenshots of the "Check" group at work, under a virtual X display, as a
# newcomer gets them: Connect, one setting changed (CH2's alarm delay), then
# Compare. The main window shows its marks and the group's last result; the
# trace window follows.
#
#   scripts/screenshot_check.sh [BUILD_DIR] [OUTPUT_DIR]
#
# BUILD_DIR defaults to build, OUTPUT_DIR to docs. Writes check_compare.png and
# check_trace.png. Needs xvfb, x11-utils, imagemagick and xdotool.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs}
for tool in Xvfb import xwininfo xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-utils imagemagick xdotool)" >&2; exit 1; }
done
mkdir -p "$out"

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
export DISPLAY=":$display"

Xvfb "$DISPLAY" -screen 0 1100x760x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sim_pid=
app_pid=
sim_out=$(mktemp)
cleanup() {
    for pid in $app_pid $sim_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -f "$sim_out"
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

"$build/sim/korva410-sim" --quiet >"$sim_out" &
sim_pid=$!
for _ in $(seq 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
done
port=$(head -n 1 "$sim_out")

KORVA410_PORT=$port QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_QPA_PLATFORMTHEME= \
    QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 "$build/app/korva410" >/dev/null 2>&1 &
app_pid=$!
sleep 3
main=$(xdotool search --name "Quelmar Vibration Monitoring" | head -n 1)

# Clicks at a point of the main window's client area.
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep "${3:-0.5}"; }
# Closes the message box that is showing.
dismiss() {
    local box
    box=$(xdotool search --name "^KORVA 410$" | tail -n 1)
    xdotool windowfocus --sync "$box" key Return
    sleep 0.5
}
# Replaces the text of the edit at a point.
retype() {
    click "$1" "$2" 0.2
    xdotool key ctrl+a type "$3"
    sleep 0.2
}

click 832 528 1.5      # Connect: loads all
dismiss
retype 340 406 "2.5"   # CH2 Alarm Delay Time(Sec)
click 832 406 2        # Compare
dismiss
sleep 0.5
import -window "$main" "$out/check_compare.png"

click 936 406 1        # Trace
trace=$(xdotool search --name "KORVA 410 - Trace" | head -n 1)
import -window "$trace" "$out/check_trace.png"
echo "$out/check_compare.png $out/check_trace.png"
