#!/usr/bin/env bash
# Starts the KORVA 410 tool from the built tree in ./build.
#   scripts/start.sh          against a simulated module (korva410-sim on a pseudo-terminal)
#   scripts/start.sh PORT     on the serial port PORT, e.g. /dev/ttyUSB0 (the default port of "Connect")
#   scripts/start.sh --check-display [PORT]   only says whether there is a display (exit status 1 if not)
# KORVA410_BUILD names another build tree.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVA410_BUILD:-$here/build}
tool=$build/app/korva410
sim=$build/sim/korva410-sim

check_only=
if [ "${1:-}" = --check-display ]; then
    check_only=1
    shift
fi
# setup.sh asks before it builds: then the virtual server runs setup.sh itself.
if [ -n "$check_only" ]; then
    how="scripts/setup.sh run${1:+ $1}"
else
    how="scripts/start.sh${1:+ $1}"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<EOF
There is no display: neither DISPLAY nor WAYLAND_DISPLAY is set (a session over SSH, a container, CI).
KORVA 410 is a desktop program and needs one. Run it under a virtual X server instead:

    xvfb-run -a $how

To see and use that screen from another machine, give the virtual server a VNC view:

    Xvfb :99 -screen 0 1600x1000x24 &
    x11vnc -display :99 -localhost -forever &
    DISPLAY=:99 $how

then point a VNC viewer at localhost:5900 (through ssh -L 5900:localhost:5900 from afar).
Debian packages: xvfb xauth (xvfb-run), x11vnc.
EOF
    exit 1
fi
[ -z "$check_only" ] || exit 0

if [ ! -x "$tool" ]; then
    echo "No built tool at $tool: build it first (scripts/setup.sh run, or cmake --build build)." >&2
    exit 1
fi

if [ $# -ge 1 ]; then
    export KORVA410_PORT=$1
    exec "$tool"
fi

if [ ! -x "$sim" ]; then
    echo "No simulated module at $sim: build it first, or give a serial port: $0 /dev/ttyUSB0" >&2
    exit 1
fi

rundir=${XDG_RUNTIME_DIR:-/tmp}
[ -d "$rundir" ] && [ -w "$rundir" ] || rundir=/tmp
link=$rundir/korva410-sim-$$
log=$rundir/korva410-sim-$$.log
out=$(mktemp "$rundir/korva410-sim-out.XXXXXX")

sim_pid=
stop_sim() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    sim_pid=
    rm -f "$out"
    [ -L "$link" ] && rm -f "$link"
    return 0
}
# A signal to this script ends the tool too: a foreground tool would hold the
# signal's trap back until it ended by itself.
tool_pid=
stop_tool() {
    [ -n "$tool_pid" ] && kill -TERM "$tool_pid" 2>/dev/null
    return 0
}
trap stop_sim EXIT
trap 'stop_tool; exit 130' INT
trap 'stop_tool; exit 143' TERM

"$sim" --link "$link" --log "$log" >"$out" &
sim_pid=$!

# The simulator prints its device path once the terminal and the link are up.
for _ in $(seq 1 100); do
    [ -s "$out" ] && [ -L "$link" ] && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "korva410-sim did not start; see $log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -L "$link" ]; then
    echo "korva410-sim did not make $link in time; see $log" >&2
    exit 1
fi

echo "Simulated module on $link ($(head -n 1 "$out")); its exchanges are logged in $log"
export KORVA410_PORT=$link
status=0
"$tool" &
tool_pid=$!
wait "$tool_pid" || status=$?
exit "$status"
