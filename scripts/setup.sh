#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds the tool, then
#   scripts/setup.sh run [PORT]   starts it (against the simulated module when no port is given)
#   scripts/setup.sh test         runs every test: in the normal build (GCC, warnings as errors), then
#                                 in a second build with clang, AddressSanitizer and UBSan (build-sanitize/)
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
    ser2net lintian lld
)
# The sanitized test tree's compiler, with its sanitizer runtimes.
if [ "$mode" = test ]; then
    packages+=(clang libclang-rt-14-dev)
fi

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
# Suites that wait on the module's reply window run side by side, one a
# processor and at least four (what nproc counts: a CPU set or quota too).
slots=$((jobs > 4 ? jobs : 4))
# The normal tree: GCC, every warning an error, the test suites, and the
# benchmarks (built here so that they keep compiling; never run by CI); no
# debug information, which no test reads; a unity build of the tool's
# libraries and programs, which the sanitized tree below does not use, so that
# a source that misses an #include still fails there; lld, which links the
# many test programs in a fraction of the time. `run` builds in it too, with
# the same settings, so that `test` afterwards builds only the rest.
build=build
configure_build() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON \
        -DBUILD_TESTING=ON -DKORVA_BUILD_BENCH=ON -DKORVA_SANITIZE=OFF -DKORVA_LIBFUZZER=OFF -DKORVA_PCH=ON \
        -DKORVA_PCH_TOOL=ON -DKORVA_DEBUG_INFO=0 -DKORVA_UNITY=ON -DKORVA_LINKER=lld \
        -DKORVA_TEST_REPLY_WINDOW_SLOTS=$slots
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
    stages+=("$(printf '%-26s %4d s' "$name" $((SECONDS - start)))")
}
show_stages() { ((${#stages[@]})) && printf 'stage times:\n' && printf '  %s\n' "${stages[@]}"; }
trap show_stages EXIT

# The suites mostly wait (on the module's 200 ms reply window, on its 500 ms
# rhythm), so more of them run at once than there are processors; of those
# that wait on the reply window only a few run side by side (each holds one
# of a few locks the tests folder declares). A run that finds no tests fails.
run_suites() {
    ctest --test-dir "$@" --output-on-failure --no-tests=error -j $((jobs * 3))
}

# Builds that run beside the suites, one after the other, at the lowest
# priority: the suites mostly wait on the module, and whenever one of them (or
# a simulated module) has something to do, the scheduler gives it the
# processor first. Each `build_beside TREE TARGET [VAR=value...]` adds a build
# to the queue, run with the variables given;
# `finish_beside` waits for the queue and prints its log when a build failed.
# A run that stops early stops the queue too (a process group of its own).
beside=()
beside_log=$build/build-beside.log
beside_pid=
trap '[ -z "$beside_pid" ] || kill -- "-$beside_pid" 2>/dev/null || true; show_stages' EXIT
build_beside() {
    local tree=$1 target=$2
    shift 2
    beside+=("env $* cmake --build '$tree' -j $jobs --target $target")
}
start_beside() {
    local queue
    queue=$(printf '%s && ' "${beside[@]}")
    setsid nice -n 19 bash -c "set -x; ${queue}true" >"$beside_log" 2>&1 &
    beside_pid=$!
    beside=()
}
finish_beside() {
    if ! wait "$beside_pid"; then
        cat "$beside_log"
        return 1
    fi
    beside_pid=
    grep -E '^\+ cmake|^\[[0-9]+/[0-9]+\]' "$beside_log" | tail -n 3
}

stage "configure" configure_build
# What the suites need first; the benchmarks later, beside the sanitized suites.
stage "build" cmake --build "$build" -j "$jobs" --target korva_suites

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer; the
# first report ends the test run with a failure. Leak checking is off: the
# system's font and display libraries keep memory for the life of a process.
# The sanitized programs run several times slower: every deadline a suite
# keeps grows by the one factor KORVA_TEST_TIME_FACTOR, which the
# sanitized tree sets (tests/CMakeLists.txt). No suite is run twice. This
# tree builds with clang, which compiles it in about half the time GCC takes
# and whose sanitizers find what GCC's miss (a lambda writing to a local
# after its scope). It builds each source of the tool's own libraries and
# programs on its own without precompiled headers, so that a missing #include
# there fails; the test code gets clang's precompiled headers, which take
# more than half off its compile. Line tables only, which is what the
# sanitizers' reports print.
sanitize="build-sanitize"
stage "configure (sanitize)" cmake -S . -B "$sanitize" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON \
    -DBUILD_TESTING=ON -DKORVA_BUILD_BENCH=OFF -DKORVA_SANITIZE=ON -DKORVA_LIBFUZZER=OFF -DKORVA_PCH=ON \
    -DKORVA_PCH_TOOL=OFF -DKORVA_DEBUG_INFO=1 -DKORVA_UNITY=OFF -DKORVA_LINKER=lld \
    -DKORVA_TEST_REPLY_WINDOW_SLOTS=$slots

# clang allocates its memory with malloc: with the C library's transparent
# huge pages it takes a third of the page faults and 10-20 % less time.
# (GCC runs slower with them, so the normal tree goes without.)
clang_env=GLIBC_TUNABLES=glibc.malloc.hugetlb=1
# The sanitized suites that wait on the module's reply window, which take
# most of their time, are built first and start while the rest builds.
build_beside "$sanitize" korva_timed_suites "$clang_env"
start_beside
stage "suites" run_suites "$build"
stage "build (sanitize)" finish_beside
build_beside "$sanitize" all "$clang_env"
build_beside "$build" all
start_beside
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
stage "suites (sanitize), timed" run_suites "$sanitize" -L '^reply_window$'
stage "build (sanitize), rest" finish_beside
stage "suites (sanitize), rest" run_suites "$sanitize" -LE '^reply_window$'
