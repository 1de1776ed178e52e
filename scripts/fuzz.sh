#!/usr/bin/env bash
# The long fuzzing campaign: the settings-file reader and the module session
# under libFuzzer, AddressSanitizer and UBSan, built with clang in build-fuzz/.
#   scripts/fuzz.sh [SETTINGS_FILES [EXCHANGES]]
# reads SETTINGS_FILES fuzzed settings files (default 1000000), then plays
# module programs until EXCHANGES commands have been written (default 1000000).
# The corpora grow in build-fuzz/tests/fuzz_<name>_corpus and are reused by the
# next run. A finding stops the run with the input saved as crash-* (or
# timeout-*) in build-fuzz/, and the exit status is not 0.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
files=${1:-1000000}
exchanges=${2:-1000000}
build=${KORVA410_FUZZ_BUILD:-build-fuzz}

command -v clang++ >/dev/null || { echo "clang++ is missing (Debian package clang)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVA_SANITIZE=ON -DKORVA_LIBFUZZER=ON -DBUILD_TESTING=ON -DKORVA_BUILD_BENCH=OFF -DKORVA_PCH=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz_settings_file fuzz_module_session

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LC_ALL=C.UTF-8
seeds=$here/tests/fuzz/seeds
out=$build/tests
mkdir -p "$out/fuzz_settings_file_corpus" "$out/fuzz_module_session_corpus"

start=$SECONDS
echo "== $files settings files"
"$out/fuzz_settings_file" -runs="$files" -print_final_stats=1 -artifact_prefix="$build/" \
    "$out/fuzz_settings_file_corpus" "$seeds/settings_file"
echo "== $files settings files in $((SECONDS - start)) s"

# libFuzzer counts inputs, the target counts the commands they write: rounds
# of inputs until enough commands have been written.
start=$SECONDS
done_exchanges=0
round=0
while ((done_exchanges < exchanges)); do
    round=$((round + 1))
    log=$out/fuzz_module_session_round.log
    status=0
    "$out/fuzz_module_session" -runs=100000 -seed="$round" -print_final_stats=1 -artifact_prefix="$build/" \
        "$out/fuzz_module_session_corpus" "$seeds/module_session" >"$log" 2>&1 || status=$?
    written=$(sed -n 's/^module exchanges: \([0-9]*\) commands written.*/\1/p' "$log" | tail -1)
    if [ "$status" -ne 0 ] || [ -z "$written" ]; then
        tail -n 40 "$log" >&2
        echo "fuzz_module_session stopped (status $status) in round $round; its output is in $log" >&2
        exit 1
    fi
    done_exchanges=$((done_exchanges + written))
    echo "== round $round: $done_exchanges of $exchanges exchanges, $((SECONDS - start)) s"
done
echo "== $done_exchanges module exchanges in $((SECONDS - start)) s"
