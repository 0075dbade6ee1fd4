#!/bin/sh
# The peak memory of the CLI on the exports whose texts grow with the caches: a million caches with an owner,
# a type, or a country and state of their own each, and a 100 MB query name (make_distinct_export.py).
# Each export is written once into DIR; every run prints its mode, its export and the peak ("Maximum
# resident set size" of GNU time) in MB.
#
# Usage: bench/memory_peaks.sh CLI [DIR]   (a Release build's fundtage-cli; DIR defaults to bench/out/memory)
set -eu
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=${2:-$here/out/memory}
mkdir -p "$dir"
make() {
    [ -s "$dir/$1.gpx" ] || python3 "$here/make_distinct_export.py" "$2" "$dir/$1.gpx" $3
}
make owner 1000000 owner
make type 1000000 type
make place 1000000 place
make query 1000 "all --long-query 100000000"
for export in owner type place query; do
    for mode in plain --json --stats --html; do
        case $mode in
        plain) set -- ;;
        --html) set -- --html "$dir/page.html" ;;
        *) set -- "$mode" ;;
        esac
        kib=$(LC_ALL=C.UTF-8 /usr/bin/time -f %M "$cli" "$@" "$dir/$export.gpx" 2>&1 >/dev/null | tail -n 1)
        printf '%-7s %-6s %8.1f MB\n' "$mode" "$export" "$(echo "$kib / 1024" | bc -l)"
    done
done
