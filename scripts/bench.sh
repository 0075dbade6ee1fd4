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
# Each size is measured on two exports: the generator's plain one (finds-N) and its varied one (varied-N,
# --varied), whose caches vary in every field. Every program compared runs on the same two cores (taskset;
# BENCH_CORES sets others).
# Not part of CI: it needs a quiet machine and about 3.7 GB of disk.
#
#   scripts/bench.sh            all four sizes
#   BENCH_SIZES="1000 10000" scripts/bench.sh
#   BENCH_CMAKE_ARGS="-DFUNDTAGE_BUILD_WINDOW=OFF" scripts/bench.sh    without the window's benchmark
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages "${BUILD_PACKAGES[@]}" hyperfine time util-linux

build=build-bench
out=bench/out
sizes=(${BENCH_SIZES:-1000 10000 100000 300000})
# One locale for every command, so that a run is comparable with the next; the CLI's sorted order does not
# depend on it for dates.
export LC_ALL=C.UTF-8
# The cores every measured program runs on, hyperfine's children and the single runs alike.
pin=(taskset -c "${BENCH_CORES:-0,1}")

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
# The exports by name: finds-N plain, varied-N with caches that vary in every field.
keys=()
for n in "${sizes[@]}"; do
    for kind in finds varied; do
        k=$kind-$n
        keys+=("$k")
        file="$out/$k.gpx"
        if [ $kind = varied ]; then
            "$generator" "$n" "$file" --varied >"$out/$k.summary"
        else
            "$generator" "$n" "$file" >"$out/$k.summary"
        fi
        bytes[$k]=$(stat -c %s "$file")
    done
done

for k in "${keys[@]}"; do
    file="$out/$k.gpx"
    cat "$file" >/dev/null # into the page cache: both sides then read from memory
    commands=(-n lists "$cli $file >/dev/null" -n cli "$cli --json $file >/dev/null"
        -n grep "grep -c '<groundspeak:log id' $file")
    [ -n "$window" ] && commands+=(-n window "QT_QPA_PLATFORM=offscreen $window $file >/dev/null")
    # --output=pipe: GNU grep notices a stdout of /dev/null and stops at the first match.
    "${pin[@]}" hyperfine --style basic --warmup 2 --min-runs 10 --output=pipe \
        --export-csv "$out/hyperfine-$k.csv" "${commands[@]}"
    # Columns: command, mean, stddev, median, ...; the median is what the targets speak of.
    median() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $4 }' "$out/hyperfine-$k.csv"; }
    cli_median[$k]=$(median cli)
    lists_median[$k]=$(median lists)
    grep_median[$k]=$(median grep)
    [ -n "$window" ] && win_median[$k]=$(median window)
    if [ -n "$window" ]; then
        # The window's run alone, as the benchmark times it inside its process (the opened file's analysis and
        # display, FileOpen1Accept), without Qt's start-up; the median of 10.
        win_run[$k]=$(for _ in $(seq 10); do QT_QPA_PLATFORM=offscreen "${pin[@]}" "$window" "$file" 2>/dev/null | head -n 1; done |
            sort -n | awk '{ v[NR] = $1 } END { printf "%.6f", (v[5] + v[6]) / 2 }')
    fi
    # Processor time (user + system, mean): on a machine shared with other work the wall times wait for a
    # core, and this ratio shows what the CLI itself costs against grep.
    cpu() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $5 + $6 }' "$out/hyperfine-$k.csv"; }
    cli_cpu[$k]=$(cpu cli)
    lists_cpu[$k]=$(cpu lists)
    grep_cpu[$k]=$(cpu grep)

    # The statistics and the report page against the same run without them. On a shared machine the means
    # scatter by more than the statistics cost, so the fastest run and the processor time are compared, and
    # fundtage-report-cost times the added work inside one process.
    "${pin[@]}" hyperfine --style basic --warmup 2 --min-runs 15 --export-csv "$out/hyperfine-report-$k.csv" \
        -n plain "$cli $file >/dev/null" -n stats "$cli --stats $file >/dev/null" \
        -n html "$cli --html $out/bericht-$k.html $file >/dev/null"
    # fastest run and user + system time of a command
    csv_fastest() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $7 }' "$out/hyperfine-report-$k.csv"; }
    csv_cpu() { awk -F, -v name="$1" '$1 == name { printf "%.6f", $5 + $6 }' "$out/hyperfine-report-$k.csv"; }
    for c in plain stats html; do
        report_fastest[$c$k]=$(csv_fastest $c)
        report_cpu[$c$k]=$(csv_cpu $c)
    done
    page[$k]=$(stat -c %s "$out/bericht-$k.html")
    in_process[$k]=$("${pin[@]}" "$cost" "$file" 20)

    # Peak resident memory in KiB; the largest of three runs.
    peak=0
    for _ in 1 2 3; do
        kib=$("${pin[@]}" /usr/bin/time -f %M "$cli" --json "$file" 2>&1 >/dev/null | tail -n 1)
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    rss[$k]=$peak

    # The pass with the cache rule and without it, side by side in one process, and the peak memory of each.
    caches[$k]=$("${pin[@]}" "$cache_cost" "$file" 5)
    caches_with_kib[$k]=$("${pin[@]}" /usr/bin/time -f %M "$cache_cost" "$file" with 2>&1 >/dev/null | tail -n 1)
    caches_without_kib[$k]=$("${pin[@]}" /usr/bin/time -f %M "$cache_cost" "$file" without 2>&1 >/dev/null | tail -n 1)
done

echo
echo "Fundtage benchmark, $(nproc) cores, $(date -u +%Y-%m-%dT%H:%MZ), medians"
printf '%14s %9s %8s %8s %8s %9s %9s' export "file MB" "lists s" "json s" "grep s" lists/grep json/grep
[ -n "$window" ] && printf ' %9s %10s %9s %8s' "window s" window/json "run s" run/json
printf ' %8s %9s %10s %10s\n' "peak MB" "json ns/B" "cpu lists" "cpu json"
for k in "${keys[@]}"; do
    awk -v n="$k" -v b="${bytes[$k]}" -v l="${lists_median[$k]}" -v c="${cli_median[$k]}" -v g="${grep_median[$k]}" \
        -v r="${rss[$k]}" -v w="${win_median[$k]:-}" -v wr="${win_run[$k]:-}" -v lc="${lists_cpu[$k]}" \
        -v cc="${cli_cpu[$k]}" -v gc="${grep_cpu[$k]}" 'BEGIN {
            printf "%14s %9.1f %8.3f %8.3f %8.3f %9.2f %9.2f", n, b / 1e6, l, c, g, l / g, c / g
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
for k in finds-100000 varied-100000 finds-300000 varied-300000; do
    [ -n "${bytes[$k]:-}" ] || continue
    awk -v n="$k" -v l="${lists_median[$k]}" -v c="${cli_median[$k]}" -v g="${grep_median[$k]}" \
        -v lc="${lists_cpu[$k]}" -v cc="${cli_cpu[$k]}" -v gc="${grep_cpu[$k]}" -v w="${win_median[$k]:-}" \
        -v wr="${win_run[$k]:-}" -v r="${rss[$k]}" 'BEGIN {
            verdict = "met"; missed = "MISSED"
            printf "on %s: processor time lists/grep %.2f, json/grep %.2f (at most 1.5: %s, %s); ", n, lc / gc, cc / gc, lc / gc <= 1.5 ? verdict : missed, cc / gc <= 1.5 ? verdict : missed
            printf "wall lists/grep %.2f, json/grep %.2f (at most 1.0: %s, %s)", l / g, c / g, l / g <= 1.0 ? verdict : missed, c / g <= 1.0 ? verdict : missed
            if (w != "") printf ", window/json %.2f, its run/json %.2f (at most 1.1: %s, %s)", w / c, wr / c, w / c <= 1.1 ? verdict : missed, wr / c <= 1.1 ? verdict : missed
            if (n ~ /-300000$/) { m = r * 1024 / 1e6; printf ", peak %.1f MB (at most 48: %s)", m, m <= 48 ? verdict : missed }
            printf "\n"
        }'
done

echo
echo "Statistics and report page: fastest run (s) and processor time (s) of the CLI without them, with --stats"
echo "and with --html (both read the caches, which the plain run leaves unread); the work they add inside one"
echo "process (ms: median of 20, and the statistics' first time)"
printf '%14s %8s %8s %8s %8s %8s %8s %9s %9s %9s %8s\n' export plain stats html "cpu" "cpu st" "cpu ht" \
    "stats ms" "1st ms" "page ms" "page MB"
# fields of fundtage-report-cost's line: the statistics' median, the page's median, the statistics' first time
cost_fields() { awk '{ print $2, $5, $14 }' <<<"$1"; }
for k in "${keys[@]}"; do
    read -r st pg first < <(cost_fields "${in_process[$k]}")
    awk -v n="$k" -v p="${report_fastest[plain$k]}" -v s="${report_fastest[stats$k]}" -v h="${report_fastest[html$k]}" \
        -v cp="${report_cpu[plain$k]}" -v cs="${report_cpu[stats$k]}" -v ch="${report_cpu[html$k]}" \
        -v st="$st" -v pg="$pg" -v first="$first" -v b="${page[$k]}" \
        'BEGIN { printf "%14s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %9.2f %9.2f %9.2f %8.2f\n", n, p, s, h, cp, cs, ch, st, first, pg, b / 1e6 }'
done
if [ -n "${page[finds-100000]:-}" ]; then
    read -r _ _ first < <(cost_fields "${in_process[finds-100000]}")
    awk -v p="${report_fastest[plainfinds-100000]}" -v h="${report_fastest[htmlfinds-100000]}" -v cp="${report_cpu[plainfinds-100000]}" \
        -v cs="${report_cpu[statsfinds-100000]}" -v st="$first" -v b="${page[finds-100000]}" \
        'BEGIN {
            c = st / 1000 / p * 100; k = (cs - cp) / cp * 100; d = h - p
            printf "targets on 100,000 finds: statistics %.2f %% of the fastest plain run (processor time of --stats %+.1f %%, the caches read included; at most 5: %s),", c, k, c <= 5 ? "met" : "MISSED"
            printf " html %+.3f s (under 1: %s), page %.2f MB (under 2: %s)\n", d, d < 1 ? "met" : "MISSED", b / 1e6, b < 2e6 ? "met" : "MISSED"
        }'
fi

echo
echo "Cache figures: the one pass with and without the cache rule (medians of 5, seconds), its peak memory (MB),"
echo "and the figures over the finds (ms)"
printf '%14s %9s %9s %9s %9s %9s %9s %9s %9s\n' export "with" without "cpu with" "cpu w/o" "cpu ratio" "peak w" "peak w/o" \
    "figures"
# fields of fundtage-cache-cost's line: with, its processor time, without, its processor time, the figures
cache_fields() { awk '{ gsub(/[(),]/, ""); print $2, $5, $8, $11, $17 }' <<<"$1"; }
for k in "${keys[@]}"; do
    read -r w wc wo woc fig < <(cache_fields "${caches[$k]}")
    awk -v n="$k" -v w="$w" -v wc="$wc" -v wo="$wo" -v woc="$woc" -v fig="$fig" \
        -v pw="${caches_with_kib[$k]}" -v pwo="${caches_without_kib[$k]}" \
        'BEGIN { printf "%14s %9.3f %9.3f %9.3f %9.3f %9.2f %9.1f %9.1f %9.2f\n", n, w, wo, wc, woc, wc / woc, pw * 1024 / 1e6, pwo * 1024 / 1e6, fig }'
done
if [ -n "${caches[finds-100000]:-}" ]; then
    read -r _ wc _ woc _ < <(cache_fields "${caches[finds-100000]}")
    awk -v wc="$wc" -v woc="$woc" 'BEGIN { r = wc / woc; printf "on 100,000 finds: the pass with the cache rule %.2f times the processor time without (at most 1.1: %s)\n", r, r <= 1.1 ? "met" : "MISSED" }'
fi
if [ -n "${caches[finds-300000]:-}" ]; then
    awk -v pw="${caches_with_kib[finds-300000]}" -v pwo="${caches_without_kib[finds-300000]}" 'BEGIN { d = (pw - pwo) * 1024 / 1e6; printf "on 300,000 finds: the cache rule adds %.1f MB to the pass'"'"'s peak memory (at most 16: %s)\n", d, d <= 16 ? "met" : "MISSED" }'
fi
