#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds the tool, then
#   scripts/setup.sh run [PORT]   starts it (against the simulated module when no port is given)
#   scripts/setup.sh test         runs every test: in the normal build (warnings as errors), then
#                                 in a second build with AddressSanitizer and UBSan (build-sanitize/)
# Safe to run again: it installs only missing packages and rebuilds only what changed. `run` and
# `test` share build/ with the same settings, so the one after the other builds only what is new.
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
    libxcb1-dev libxcb-damage0-dev
    desktop-file-utils appstream dpkg-dev man-db
    ser2net lintian
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
# The normal tree: every warning an error, the test suites, and the benchmarks
# (built here so that they keep compiling; never run by CI); no debug
# information, which no test reads; a unity build of the tool's libraries and
# programs, which the sanitized tree below does not use, so that a source
# that misses an #include still fails there. `run` builds in it
# too, with the same settings, so that `test` afterwards builds only the rest.
build=build
configure_build() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON \
        -DBUILD_TESTING=ON -DKORVA_BUILD_BENCH=ON -DKORVA_SANITIZE=OFF -DKORVA_LIBFUZZER=OFF -DKORVA_PCH=ON \
        -DKORVA_DEBUG_INFO=0 -DKORVA_UNITY=ON
}

if [ "$mode" = run ]; then
    # A desktop program needs a display: say so before building anything.
    scripts/start.sh --check-display "$@" || exit 1
    configure_build
    # Only what the first start needs: the tool and the simulated module.
    cmake --build "$build" -j "$jobs" --target korva410 korva410-sim
    exec scripts/start.sh "$@"
fi

# Each stage's wall time, printed at the end.
stages=()
stage() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    stages+=("$(printf '%-22s %4d s' "$name" $((SECONDS - start)))")
}
show_stages() { ((${#stages[@]})) && printf 'stage times:\n' && printf '  %s\n' "${stages[@]}"; }
trap show_stages EXIT

# The suites mostly wait (on the module's 200 ms reply window, on its 500 ms
# rhythm), so more of them run at once than there are processors; of those
# that wait on the reply window only a few run side by side (each holds one
# of a few locks the tests folder declares). A run that finds no tests fails.
run_suites() {
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j $((jobs * 3))
}

stage "configure" configure_build
stage "build" cmake --build "$build" -j "$jobs"

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer; the
# first report ends the test run with a failure. Leak checking is off: the
# system's font and display libraries keep memory for the life of a process.
# The sanitized programs run several times slower: every deadline a suite
# keeps grows by the one factor KORVA_TEST_TIME_FACTOR, which the
# sanitized tree sets (tests/CMakeLists.txt). No suite is run twice. This
# tree builds each source on its own without precompiled headers, so that a
# missing #include fails, and with line tables only, which is what the
# sanitizers' reports print.
sanitize="build-sanitize"
stage "configure (sanitize)" cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON \
    -DBUILD_TESTING=ON -DKORVA_BUILD_BENCH=OFF -DKORVA_SANITIZE=ON -DKORVA_LIBFUZZER=OFF -DKORVA_PCH=OFF \
    -DKORVA_DEBUG_INFO=1 -DKORVA_UNITY=OFF

# The sanitized tree builds while the normal suites run, at the lowest
# priority: the suites mostly wait on the module, and whenever one of them
# (or a simulated module) has something to do, the scheduler gives it the
# processor first. Its output goes to a log, printed when it fails.
sanitize_log="$sanitize/build.log"
setsid nice -n 19 cmake --build "$sanitize" -j "$jobs" >"$sanitize_log" 2>&1 &
sanitize_build=$!
# A run that stops early stops that build too (its own process group).
trap 'kill -- "-$sanitize_build" 2>/dev/null || true; show_stages' EXIT
finish_sanitize_build() {
    if ! wait "$sanitize_build"; then
        cat "$sanitize_log"
        return 1
    fi
    tail -n 1 "$sanitize_log"
}
stage "suites" run_suites "$build"
stage "build (sanitize), rest" finish_sanitize_build
trap show_stages EXIT
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
stage "suites (sanitize)" run_suites "$sanitize"
