#!/usr/bin/env bash
# Builds the core's tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (clang),
# runs them, and replays the fuzz corpus once through the fuzz entry points (the test fuzz_corpus_replay).
# The window is left out: its tests have their own set-up, and this build is about the core.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build-asan -G Ninja \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DFUNDTAGE_BUILD_WINDOW=OFF -DFUNDTAGE_BUILD_BENCH=OFF -DFUNDTAGE_BUILD_TESTS=ON -DFUNDTAGE_BUILD_FUZZ=ON \
    -DFUNDTAGE_WERROR="$werror"
cmake --build build-asan

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
