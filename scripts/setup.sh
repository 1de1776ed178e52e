#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds the tool, then
#   scripts/setup.sh run [PORT]   starts it (against the simulated module when no port is given)
#   scripts/setup.sh test         runs every test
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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "$mode" = test ]; then
    cmake --build "$build" -j "$(nproc)"
else
    # Only what the first start needs: the tool and the simulated module.
    cmake --build "$build" -j "$(nproc)" --target korva410 korva410-sim
fi

if [ "$mode" = test ]; then
    ctest --test-dir "$build" --output-on-failure
else
    exec scripts/start.sh "$@"
fi
