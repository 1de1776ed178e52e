#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds the tool, then
#   scripts/setup.sh run [PORT]   starts it (against the simulated module when no port is given)
#   scripts/setup.sh test         runs every test: in the normal build (warnings as errors), then
#                                 in a second build with AddressSanitizer and UBSan (build-sanitize/)
# Safe to run again: it installs only missing packages and rebuilds only what changed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
mode=${1:-}
case "$mode" in
    run|test) shift ;;
    *) echo "usage: $0 run [PORT] | test" >&2; exit 2 ;;
esac

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation
    xvfb xauth
    desktop-file-utils appstream dpkg-dev man-db
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
        sudo=sudo
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=build
if [ "$mode" = run ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Only what the first start needs: the tool and the simulated module.
    cmake --build "$build" -j "$(nproc)" --target korva410 korva410-sim
    exec scripts/start.sh "$@"
fi

# The normal build, every warning an error, and its tests.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer; the
# first report ends the test run with a failure. Leak checking is off: the
# system's font and display libraries keep memory for the life of a process.
sanitize=build-sanitize
cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON -DKORVA_SANITIZE=ON \
    -DKORVA_BUILD_BENCH=OFF
cmake --build "$sanitize" -j "$(nproc)"
# The sanitized programs run several times slower, so a suite that waits on
# the module's 200 ms reply window may miss it on a busy machine: such a suite
# gets a second run. A sanitizer report fails every run, so it still fails.
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$sanitize" --output-on-failure --repeat until-pass:2
