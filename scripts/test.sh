#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything into build/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${WINDOW_TEST_PACKAGES[@]}" "${REPORT_TEST_PACKAGES[@]}"

scripts/check-format.sh

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -G Ninja -DFUNDTAGE_WERROR="$werror"
cmake --build build
# Every label: unit, window, package, report and slow alike, as many at a time as there are cores to run them
# (nproc counts those `taskset` leaves); the Debian package's test, the longest, starts first.
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The core once more under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz corpus replayed with it.
scripts/sanitize.sh
