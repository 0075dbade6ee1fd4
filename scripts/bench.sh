#!/usr/bin/env bash
# Benchmark of fundtage-cli on synthetic finds exports of 1,000, 10,000, 100,000 and 300,000 finds: the median
# wall time against `grep -c` over the same file and against the window's whole run (fundtage-window-bench),
# measured interleaved in one hyperfine run per size, and the CLI's peak memory (GNU time). Prints one table
# and the targets: on 100,000 finds the CLI at most 1.5x grep and the window at most 1.5x the CLI, and a peak
# memory of at most 96 MB at every size. Not part of CI: it needs a quiet machine and about 1.6 GB of disk.
#
#   scripts/bench.sh            all four sizes
#   BENCH_SIZES="1000 10000" scripts/bench.sh
#   BENCH_CMAKE_ARGS="-DFUNDTAGE_BUILD_WINDOW=OFF" scripts/bench.sh    without the window's benchmark
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages "${BUILD_PACKAGES[@]}" hyperfine time

build=build-bench
out=bench/out
sizes=(${BENCH_SIZES:-1000 10000 100000 300000})
# One locale for every command, so that a run is comparable with the next; the CLI's sorted order does not
# depend on it for dates.
export LC_ALL=C.UTF-8

# shellcheck disable=SC2086 # BENCH_CMAKE_ARGS is a list of arguments
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${BENCH_CMAKE_ARGS:-} >/dev/null
targets=(fundtage-cli fundtage-make-export)
# The window's benchmark program is measured beside the CLI when the build knows it.
if ninja -C "$build" -t targets all | grep -q '^fundtage-window-bench:'; then
    targets+=(fundtage-window-bench)
fi
cmake --build "$build" -j2 --target "${targets[@]}"

find_binary() { find "$build" -type f -name "$1" -perm -u+x -print -quit; }
cli=$(find_binary fundtage-cli)
generator=$(find_binary fundtage-make-export)
window=""
[ ${#targets[@]} -gt 2 ] && window=$(find_binary fundtage-window-bench)

mkdir -p "$out"
declare -A bytes cli_median grep_median win_median rss
for n in "${sizes[@]}"; do
    file="$out/finds-$n.gpx"
    "$generator" "$n" "$file" >"$out/finds-$n.summary"
    bytes[$n]=$(stat -c %s "$file")
done

for n in "${sizes[@]}"; do
    file="$out/finds-$n.gpx"
    cat "$file" >/dev/null # into the page cache: both sides then read from memory
    commands=(-n cli "$cli --json $file >/dev/null" -n grep "grep -c '<groundspeak:log id' $file")
    [ -n "$window" ] && commands+=(-n window "QT_QPA_PLATFORM=offscreen $window $file >/dev/null")
    # --output=pipe: GNU grep notices a stdout of /dev/null and stops at the first match.
    hyperfine --style basic --warmup 2 --min-runs 10 --output=pipe \
        --export-csv "$out/hyperfine-$n.csv" "${commands[@]}"
    # Columns: command, mean, stddev, median, ...; the median is what the targets speak of.
    median() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $4 }' "$out/hyperfine-$n.csv"; }
    cli_median[$n]=$(median cli)
    grep_median[$n]=$(median grep)
    [ -n "$window" ] && win_median[$n]=$(median window)

    # Peak resident memory in KiB; the largest of three runs.
    peak=0
    for _ in 1 2 3; do
        kib=$(/usr/bin/time -f %M "$cli" --json "$file" 2>&1 >/dev/null | tail -n 1)
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    rss[$n]=$peak
done

echo
echo "Fundtage benchmark, $(nproc) cores, $(date -u +%Y-%m-%dT%H:%MZ), medians"
printf '%9s %9s %8s %8s %8s' finds "file MB" "cli s" "grep s" cli/grep
[ -n "$window" ] && printf ' %9s %10s' "window s" window/cli
printf ' %8s %9s\n' "peak MB" "cli ns/B"
for n in "${sizes[@]}"; do
    awk -v n="$n" -v b="${bytes[$n]}" -v c="${cli_median[$n]}" -v g="${grep_median[$n]}" -v r="${rss[$n]}" \
        -v w="${win_median[$n]:-}" 'BEGIN {
            printf "%9d %9.1f %8.3f %8.3f %8.2f", n, b / 1e6, c, g, c / g
            if (w != "") printf " %9.3f %10.2f", w, w / c
            printf " %8.1f %9.3f\n", r * 1024 / 1e6, c * 1e9 / b
        }'
done

peak=0
for n in "${sizes[@]}"; do
    [ "${rss[$n]}" -gt "$peak" ] && peak=${rss[$n]}
done
echo
awk -v p="$peak" 'BEGIN { m = p * 1024 / 1e6; printf "peak memory at any size: %.1f MB (at most 96: %s)\n", m, m <= 96 ? "met" : "MISSED" }'
if [ -n "${bytes[100000]:-}" ]; then
    awk -v c="${cli_median[100000]}" -v g="${grep_median[100000]}" -v w="${win_median[100000]:-}" 'BEGIN {
        t = c / g
        printf "on 100,000 finds: cli/grep %.2f (at most 1.5: %s)", t, t <= 1.5 ? "met" : "MISSED"
        if (w != "") printf ", window/cli %.2f (at most 1.5: %s)", w / c, w / c <= 1.5 ? "met" : "MISSED"
        printf "\n"
    }'
fi
