#!/usr/bin/env bash
# Builds the fuzzers into build-fuzz/ (clang, libFuzzer, ASan, UBSan) and fuzzes the whole analysis run.
#   scripts/fuzz.sh SECONDS [one|two|zip|all]
# one: one run per input; two: each input split into two files run one after the other through one state;
# zip: each input as the member of a ZIP archive; all (the default): the three modes one after the other, a
# third of the time each. New inputs go to
# build-fuzz/corpus-MODE, crashes to build-fuzz/findings-MODE/; the seeds in tests/fuzz/corpus are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

seconds=${1:?"Aufruf: scripts/fuzz.sh SEKUNDEN [one|two|zip|all]"}
mode=${2:-all}
case "$mode" in
one | two | zip) modes=("$mode") per_mode=$seconds ;;
all) modes=(one two zip) per_mode=$(((seconds + 2) / 3)) ;;
*) echo "fuzz.sh: unbekannter Modus „$mode“ (one, two, zip, all)" >&2; exit 2 ;;
esac

need_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"

cmake -S . -B build-fuzz -G Ninja \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DFUNDTAGE_BUILD_WINDOW=OFF -DFUNDTAGE_BUILD_TESTS=OFF -DFUNDTAGE_BUILD_BENCH=OFF \
    -DFUNDTAGE_BUILD_FUZZ=ON -DFUNDTAGE_FUZZ_LIBFUZZER=ON
cmake --build build-fuzz -j2 --target "${modes[@]/#/fundtage_fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
export LC_ALL=C.UTF-8 LANG=C.UTF-8

for m in "${modes[@]}"; do
    mkdir -p "build-fuzz/corpus-$m" "build-fuzz/findings-$m"
    log="build-fuzz/fuzz-$m-$(date -u +%Y%m%dT%H%M%SZ).log"
    echo "Fuzzen ($m) für $per_mode s; Protokoll: $log" >&2
    status=0
    "build-fuzz/tests/fundtage_fuzz_$m" -max_total_time="$per_mode" -timeout=10 -max_len=8192 \
        -dict=tests/fuzz/gpx.dict -print_final_stats=1 -artifact_prefix="build-fuzz/findings-$m/" \
        "build-fuzz/corpus-$m" tests/fuzz/corpus >"$log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | sed "s/^/$m: /" >&2 || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "fuzz.sh: Befund im Modus $m, siehe build-fuzz/findings-$m/" >&2
        exit 1
    fi
done
