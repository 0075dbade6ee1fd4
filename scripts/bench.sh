#!/usr/bin/env bash
# Benchmark of fundtage-cli on synthetic finds exports of 1,000, 10,000, 100,000 and 300,000 finds, measured
# in one hyperfine run per size: the median wall time of the CLI's plain lists (the one pass without the
# caches, which only the figures need) and of its --json run (every figure, the caches read) against
# `grep -c` over the same file, and the window (fundtage-window-bench, which reads the caches as --json does)
# against the --json run, as a whole process and as the run it times inside the process; the CLI's processor
# time against grep's (user + system: on a shared machine the wall times also wait for a core), and the --json
# run's peak memory (GNU time). Prints one table and the targets: on 100,000 and 300,000 finds the processor
# time at most 1.5x grep's and the wall time at most grep's, the window at most 1.1x the --json run, a peak
# memory of at most 48 MB at 300,000 finds. A second hyperfine run per size weighs the statistics (--stats
# against the plain text run: at most 5 % more) and the report page (--html: under 1 s more, the page under
# 2 MB); fundtage-cache-cost weighs the cache rule (the one pass with it at most 1.1x the processor time
# without, at most 16 MB more at 300,000 finds).
# Not part of CI: it needs a quiet machine and about 1.6 GB of disk.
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
targets=(fundtage-cli fundtage-make-export fundtage-report-cost fundtage-cache-cost)
# The window's benchmark program is measured beside the CLI when the build knows it.
# grep reads all of ninja's list: with -q it would stop at the match, and under pipefail ninja's broken pipe
# would then fail the test.
if ninja -C "$build" -t targets all | grep '^fundtage-window-bench:' >/dev/null; then
    targets+=(fundtage-window-bench)
fi
cmake --build "$build" -j2 --target "${targets[@]}"

find_binary() { find "$build" -type f -name "$1" -perm -u+x -print -quit; }
cli=$(find_binary fundtage-cli)
generator=$(find_binary fundtage-make-export)
cost=$(find_binary fundtage-report-cost)
window=""
cache_cost=$(find_binary fundtage-cache-cost)
[ ${#targets[@]} -gt 4 ] && window=$(find_binary fundtage-window-bench)

mkdir -p "$out"
declare -A bytes cli_median grep_median win_median win_run cli_cpu grep_cpu lists_median lists_cpu rss report_fastest report_cpu page in_process \
    caches caches_with_kib caches_without_kib
for n in "${sizes[@]}"; do
    file="$out/finds-$n.gpx"
    "$generator" "$n" "$file" >"$out/finds-$n.summary"
    bytes[$n]=$(stat -c %s "$file")
done

for n in "${sizes[@]}"; do
    file="$out/finds-$n.gpx"
    cat "$file" >/dev/null # into the page cache: both sides then read from memory
    commands=(-n lists "$cli $file >/dev/null" -n cli "$cli --json $file >/dev/null"
        -n grep "grep -c '<groundspeak:log id' $file")
    [ -n "$window" ] && commands+=(-n window "QT_QPA_PLATFORM=offscreen $window $file >/dev/null")
    # --output=pipe: GNU grep notices a stdout of /dev/null and stops at the first match.
    hyperfine --style basic --warmup 2 --min-runs 10 --output=pipe \
        --export-csv "$out/hyperfine-$n.csv" "${commands[@]}"
    # Columns: command, mean, stddev, median, ...; the median is what the targets speak of.
    median() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $4 }' "$out/hyperfine-$n.csv"; }
    cli_median[$n]=$(median cli)
    lists_median[$n]=$(median lists)
    grep_median[$n]=$(median grep)
    [ -n "$window" ] && win_median[$n]=$(median window)
    if [ -n "$window" ]; then
        # The window's run alone, as the benchmark times it inside its process (the opened file's analysis and
        # display, FileOpen1Accept), without Qt's start-up; the median of 10.
        win_run[$n]=$(for _ in $(seq 10); do QT_QPA_PLATFORM=offscreen "$window" "$file" 2>/dev/null | head -n 1; done |
            sort -n | awk '{ v[NR] = $1 } END { printf "%.6f", (v[5] + v[6]) / 2 }')
    fi
    # Processor time (user + system, mean): on a machine shared with other work the wall times wait for a
    # core, and this ratio shows what the CLI itself costs against grep.
    cpu() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $5 + $6 }' "$out/hyperfine-$n.csv"; }
    cli_cpu[$n]=$(cpu cli)
    lists_cpu[$n]=$(cpu lists)
    grep_cpu[$n]=$(cpu grep)

    # The statistics and the report page against the same run without them. On a shared machine the means
    # scatter by more than the statistics cost, so the fastest run and the processor time are compared, and
    # fundtage-report-cost times the added work inside one process.
    hyperfine --style basic --warmup 2 --min-runs 15 --export-csv "$out/hyperfine-report-$n.csv" \
        -n plain "$cli $file >/dev/null" -n stats "$cli --stats $file >/dev/null" \
        -n html "$cli --html $out/bericht-$n.html $file >/dev/null"
    # fastest run and user + system time of a command
    csv_fastest() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $7 }' "$out/hyperfine-report-$n.csv"; }
    csv_cpu() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $5 + $6 }' "$out/hyperfine-report-$n.csv"; }
    for c in plain stats html; do
        report_fastest[$c$n]=$(csv_fastest $c)
        report_cpu[$c$n]=$(csv_cpu $c)
    done
    page[$n]=$(stat -c %s "$out/bericht-$n.html")
    in_process[$n]=$("$cost" "$file" 20)

    # Peak resident memory in KiB; the largest of three runs.
    peak=0
    for _ in 1 2 3; do
        kib=$(/usr/bin/time -f %M "$cli" --json "$file" 2>&1 >/dev/null | tail -n 1)
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    rss[$n]=$peak

    # The pass with the cache rule and without it, side by side in one process, and the peak memory of each.
    caches[$n]=$("$cache_cost" "$file" 5)
    caches_with_kib[$n]=$(/usr/bin/time -f %M "$cache_cost" "$file" with 2>&1 >/dev/null | tail -n 1)
    caches_without_kib[$n]=$(/usr/bin/time -f %M "$cache_cost" "$file" without 2>&1 >/dev/null | tail -n 1)
done

echo
echo "Fundtage benchmark, $(nproc) cores, $(date -u +%Y-%m-%dT%H:%MZ), medians"
printf '%9s %9s %8s %8s %8s %9s %9s' finds "file MB" "lists s" "json s" "grep s" lists/grep json/grep
[ -n "$window" ] && printf ' %9s %10s %9s %8s' "window s" window/json "run s" run/json
printf ' %8s %9s %10s %10s\n' "peak MB" "json ns/B" "cpu lists" "cpu json"
for n in "${sizes[@]}"; do
    awk -v n="$n" -v b="${bytes[$n]}" -v l="${lists_median[$n]}" -v c="${cli_median[$n]}" -v g="${grep_median[$n]}" \
        -v r="${rss[$n]}" -v w="${win_median[$n]:-}" -v wr="${win_run[$n]:-}" -v lc="${lists_cpu[$n]}" \
        -v cc="${cli_cpu[$n]}" -v gc="${grep_cpu[$n]}" 'BEGIN {
            printf "%9d %9.1f %8.3f %8.3f %8.3f %9.2f %9.2f", n, b / 1e6, l, c, g, l / g, c / g
            if (w != "") printf " %9.3f %10.2f %9.3f %8.2f", w, w / c, wr, wr / c
            printf " %8.1f %9.3f %10.2f %10.2f\n", r * 1024 / 1e6, c * 1e9 / b, lc / gc, cc / gc
        }'
done
echo "(lists: the plain run, which leaves the caches unread; window: its whole process, with Qt's start-up;"
echo " run: the window's run inside its process; cpu: processor time against grep's)"

echo
# The targets: on 100,000 and 300,000 finds the processor time at most 1.5 times grep's and the wall time at
# most grep's, for the plain lists and for --json; the window at most 1.1 times the --json run, which does the
# same work, as a whole process and as its run alone; and at 300,000 finds a peak of at most 48 MB.
for n in 100000 300000; do
    [ -n "${bytes[$n]:-}" ] || continue
    awk -v n="$n" -v l="${lists_median[$n]}" -v c="${cli_median[$n]}" -v g="${grep_median[$n]}" \
        -v lc="${lists_cpu[$n]}" -v cc="${cli_cpu[$n]}" -v gc="${grep_cpu[$n]}" -v w="${win_median[$n]:-}" \
        -v wr="${win_run[$n]:-}" -v r="${rss[$n]}" 'BEGIN {
            verdict = "met"; missed = "MISSED"
            printf "on %d finds: processor time lists/grep %.2f, json/grep %.2f (at most 1.5: %s, %s); ", n, lc / gc, cc / gc, lc / gc <= 1.5 ? verdict : missed, cc / gc <= 1.5 ? verdict : missed
            printf "wall lists/grep %.2f, json/grep %.2f (at most 1.0: %s, %s)", l / g, c / g, l / g <= 1.0 ? verdict : missed, c / g <= 1.0 ? verdict : missed
            if (w != "") printf ", window/json %.2f, its run/json %.2f (at most 1.1: %s, %s)", w / c, wr / c, w / c <= 1.1 ? verdict : missed, wr / c <= 1.1 ? verdict : missed
            if (n == 300000) { m = r * 1024 / 1e6; printf ", peak %.1f MB (at most 48: %s)", m, m <= 48 ? verdict : missed }
            printf "\n"
        }'
done

echo
echo "Statistics and report page: fastest run (s) and processor time (s) of the CLI without them, with --stats"
echo "and with --html (both read the caches, which the plain run leaves unread); the work they add inside one"
echo "process (ms: median of 20, and the statistics' first time)"
printf '%9s %8s %8s %8s %8s %8s %8s %9s %9s %9s %8s\n' finds plain stats html "cpu" "cpu st" "cpu ht" \
    "stats ms" "1st ms" "page ms" "page MB"
# fields of fundtage-report-cost's line: the statistics' median, the page's median, the statistics' first time
cost_fields() { awk '{ print $2, $5, $14 }' <<<"$1"; }
for n in "${sizes[@]}"; do
    read -r st pg first < <(cost_fields "${in_process[$n]}")
    awk -v n="$n" -v p="${report_fastest[plain$n]}" -v s="${report_fastest[stats$n]}" -v h="${report_fastest[html$n]}" \
        -v cp="${report_cpu[plain$n]}" -v cs="${report_cpu[stats$n]}" -v ch="${report_cpu[html$n]}" \
        -v st="$st" -v pg="$pg" -v first="$first" -v b="${page[$n]}" \
        'BEGIN { printf "%9d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %9.2f %9.2f %9.2f %8.2f\n", n, p, s, h, cp, cs, ch, st, first, pg, b / 1e6 }'
done
if [ -n "${page[100000]:-}" ]; then
    read -r _ _ first < <(cost_fields "${in_process[100000]}")
    awk -v p="${report_fastest[plain100000]}" -v h="${report_fastest[html100000]}" -v cp="${report_cpu[plain100000]}" \
        -v cs="${report_cpu[stats100000]}" -v st="$first" -v b="${page[100000]}" \
        'BEGIN {
            c = st / 1000 / p * 100; k = (cs - cp) / cp * 100; d = h - p
            printf "targets on 100,000 finds: statistics %.2f %% of the fastest plain run (processor time of --stats %+.1f %%, the caches read included; at most 5: %s),", c, k, c <= 5 ? "met" : "MISSED"
            printf " html %+.3f s (under 1: %s), page %.2f MB (under 2: %s)\n", d, d < 1 ? "met" : "MISSED", b / 1e6, b < 2e6 ? "met" : "MISSED"
        }'
fi

echo
echo "Cache figures: the one pass with and without the cache rule (medians of 5, seconds), its peak memory (MB),"
echo "and the figures over the finds (ms)"
printf '%9s %9s %9s %9s %9s %9s %9s %9s %9s\n' finds "with" without "cpu with" "cpu w/o" "cpu ratio" "peak w" "peak w/o" \
    "figures"
# fields of fundtage-cache-cost's line: with, its processor time, without, its processor time, the figures
cache_fields() { awk '{ gsub(/[(),]/, ""); print $2, $5, $8, $11, $17 }' <<<"$1"; }
for n in "${sizes[@]}"; do
    read -r w wc wo woc fig < <(cache_fields "${caches[$n]}")
    awk -v n="$n" -v w="$w" -v wc="$wc" -v wo="$wo" -v woc="$woc" -v fig="$fig" \
        -v pw="${caches_with_kib[$n]}" -v pwo="${caches_without_kib[$n]}" \
        'BEGIN { printf "%9d %9.3f %9.3f %9.3f %9.3f %9.2f %9.1f %9.1f %9.2f\n", n, w, wo, wc, woc, wc / woc, pw * 1024 / 1e6, pwo * 1024 / 1e6, fig }'
done
if [ -n "${caches[100000]:-}" ]; then
    read -r _ wc _ woc _ < <(cache_fields "${caches[100000]}")
    awk -v wc="$wc" -v woc="$woc" 'BEGIN { r = wc / woc; printf "on 100,000 finds: the pass with the cache rule %.2f times the processor time without (at most 1.1: %s)\n", r, r <= 1.1 ? "met" : "MISSED" }'
fi
if [ -n "${caches[300000]:-}" ]; then
    awk -v pw="${caches_with_kib[300000]}" -v pwo="${caches_without_kib[300000]}" 'BEGIN { d = (pw - pwo) * 1024 / 1e6; printf "on 300,000 finds: the cache rule adds %.1f MB to the pass'"'"'s peak memory (at most 16: %s)\n", d, d <= 16 ? "met" : "MISSED" }'
fi
