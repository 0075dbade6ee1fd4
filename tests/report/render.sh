#!/usr/bin/env bash
# fundtage-cli --html end to end: the page is written only for a completed last run, and a real browser renders
# it, light and dark, into screenshots that show its bars on its background rather than a blank or error page
# and its maps with land and finds,
# lays it out with every section in its place and nothing cut off, overlapping or wider than the page (probe.js
# measures it, on the fixture's page and on one of 2,000 generated finds when MAKE_EXPORT is given), and prints
# it on A4 with no text smaller than 8 pt.
#
#   render.sh CLI DATA_DIR CHROMIUM PDFTOTEXT [MAKE_EXPORT]
set -euo pipefail
cli=$1 data=$2 chromium=$3 pdftotext=$4 makeExport=${5:-}
here=$(dirname "${BASH_SOURCE[0]}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cli" --html "$work/bericht.html" "$data/finds.gpx" >/dev/null || fail "completed run: exit $?"
[ -s "$work/bericht.html" ] || fail "no report written"

# A last run that fails leaves an earlier report of that name as it was.
echo alt >"$work/alt.html"
status=0
"$cli" --html "$work/alt.html" "$data/finds.gpx" "$data/short.gpx" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "failed last run: exit $status, expected 1"
[ "$(cat "$work/alt.html")" = alt ] || fail "a failed run overwrote the report"

# screenshot NAME PAGE BACKGROUND [FLAG]: PAGE in Chromium as $work/NAME.png, with the background colour in
# its corner. pixels NAME COLOUR: how many of its pixels have that colour.
screenshot() {
    local png="$work/$1.png"
    "$chromium" --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
        --disable-sync --no-first-run --user-data-dir="$work/profile-$1" ${4:+"$4"} --screenshot="$png" \
        --window-size=1280,4000 "file://$2" >/dev/null 2>&1 || fail "chromium: exit $?"
    [ -s "$png" ] || fail "$1: no screenshot"
    local corner
    corner=$(convert "$png" -format '%[hex:p{4,4}]' info:)
    [ "${corner:0:6}" = "$3" ] || fail "$1: background #$corner, expected #$3"
}
pixels() {
    convert "$work/$1.png" -fill black +opaque "#$2" -fill white -opaque "#$2" -format '%[fx:int(mean*w*h)]' info:
}

# shot NAME BACKGROUND BAR [FLAG]: the page with at least 2,000 pixels of bar colour.
shot() {
    screenshot "$1" "$work/bericht.html" "$2" ${4:+"$4"}
    local bars colours
    bars=$(pixels "$1" "$3")
    [ "$bars" -ge 2000 ] || fail "$1: $bars pixels of bar colour #$3"
    colours=$(identify -format '%k' "$work/$1.png")
    [ "$colours" -ge 50 ] || fail "$1: only $colours colours"
    echo "$1: background #$2, $bars bar pixels, $colours colours"
}
shot light FDFDFB 2E7D4F
shot dark 15181C 55C184 --force-dark-mode

# mapshot NAME BACKGROUND LAND DOT [FLAG]: the page's maps alone (its head and the maps' section), with at least
# 50,000 pixels of land and 8 of the finds' dots, so that neither a blank map nor one without its finds passes.
python3 - "$work/bericht.html" "$work/karten.html" <<'PY'
import sys
page = open(sys.argv[1], encoding="utf-8").read()
start = page.index('<section id="karten"')
end = page.index("</section>", start) + len("</section>")
open(sys.argv[2], "w", encoding="utf-8").write(page[:page.index(">", page.index("<body")) + 1] + page[start:end] +
                                               "</body></html>")
PY
mapshot() {
    screenshot "$1" "$work/karten.html" "$2" ${5:+"$5"}
    local land dots
    land=$(pixels "$1" "$3")
    [ "$land" -ge 50000 ] || fail "$1: $land pixels of land colour #$3"
    dots=$(pixels "$1" "$4")
    [ "$dots" -ge 8 ] || fail "$1: $dots pixels of the dots' colour #$4"
    echo "$1: $land land pixels, $dots dot pixels"
}
mapshot maps-light FDFDFB ECEFF1 2E7D4F
mapshot maps-dark 15181C 242930 55C184 --force-dark-mode

# probe NAME PAGE [FLAG]: the page with probe.js appended, laid out in a window 1280 px wide; its faults, if any.
probe() {
    cat "$2" "$here/probe.js" >"$work/$1.html"
    "$chromium" --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
        --disable-sync --no-first-run --user-data-dir="$work/profile-$1" ${3:+"$3"} --window-size=1280,2000 \
        --dump-dom "file://$work/$1.html" >"$work/$1.dom" 2>/dev/null || fail "$1: chromium: exit $?"
    local faults
    faults=$(sed -n '/<pre id="probe">/,/<\/pre>/p' "$work/$1.dom" | sed 's/<[^>]*>//g')
    [ "$faults" = ok ] || fail "$1: ${faults:-probe.js did not run}"
    echo "$1: every section laid out"
}
probe probe-light "$work/bericht.html"
probe probe-dark "$work/bericht.html" --force-dark-mode
if [ -n "$makeExport" ]; then
    "$makeExport" 2000 "$work/generated.gpx" >/dev/null || fail "fundtage-make-export: exit $?"
    "$cli" --html "$work/generated.html" "$work/generated.gpx" >/dev/null || fail "generated export: exit $?"
    probe generated-light "$work/generated.html"
    probe generated-dark "$work/generated.html" --force-dark-mode
    # Its caches have ratings and countries: the probe saw the D/T grid and the world map, not "keine".
    grep -q 'class="months dt"' "$work/generated.html" || fail "generated: no D/T grid"
    grep -q 'aria-label="Weltkarte' "$work/generated.html" || fail "generated: no world map"
    # The hidden months of 2,000 finds leave more than the 24 listed missing.
    sed 's/<[^>]*>//g' "$work/generated-light.dom" | grep -q 'Es fehlen: [A-Za-zä0-9, .-]* und [0-9.]* weitere' ||
        fail "generated: no list of missing hidden months ending in \"und N weitere\""
    # Hostile names: a bidi override in the query's and a cache's name, a cache name of 3,000 letters without a
    # space, a type of 40 wide letters. The page stays as wide as the window, and every name is isolated.
    wide=$(printf 'W%.0s' $(seq 3000))
    sed -e "0,/<groundspeak:name>/s#<groundspeak:name>#<groundspeak:name>$(printf '\u202e')Tsim $wide#" \
        -e "0,/<groundspeak:type>/s#<groundspeak:type>[^<]*#<groundspeak:type>${wide:0:40}#" \
        -e "0,/<name>/s#<name>#<name>$(printf '\u202e')#" "$work/generated.gpx" >"$work/feindlich.gpx"
    "$cli" --html "$work/feindlich.html" "$work/feindlich.gpx" >/dev/null || fail "hostile names: exit $?"
    grep -q "$(printf '\u202e')" "$work/feindlich.html" || fail "hostile names: no override on the page"
    probe hostile "$work/feindlich.html"
fi

# Printed: A4 pages, and every word's box at least 8 pt high as DejaVu Sans sets it (its box is 1.164 em).
"$chromium" --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --user-data-dir="$work/profile-print" --no-pdf-header-footer \
    --print-to-pdf="$work/bericht.pdf" "file://$work/bericht.html" >/dev/null 2>&1 || fail "print: exit $?"
"$pdftotext" -bbox "$work/bericht.pdf" "$work/bericht.bbox.html" || fail "pdftotext: exit $?"
size=$(grep -o '<page width="[0-9.]*" height="[0-9.]*"' "$work/bericht.bbox.html" | head -1)
width=$(echo "$size" | cut -d'"' -f2) height=$(echo "$size" | cut -d'"' -f4)
awk -v w="$width" -v h="$height" 'BEGIN { exit !(w > 594 && w < 596 && h > 841 && h < 843) }' ||
    fail "print: page of ${width} x ${height} pt, not A4"
smallest=$(grep -o 'yMin="[0-9.]*" xMax="[0-9.]*" yMax="[0-9.]*"' "$work/bericht.bbox.html" |
    awk -F'"' '{ h = ($6 - $2) / 1.164; if (min == "" || h < min) min = h } END { printf "%.2f", min }')
awk -v s="$smallest" 'BEGIN { exit !(s >= 8) }' || fail "print: text of ${smallest} pt"
for word in Meilensteine Schwierigkeit Cachetypen Behältergrößen Länder Karten Versteckmonate Besitzer Extreme \
    Herausforderungen; do
    grep -q ">$word<" "$work/bericht.bbox.html" || fail "print: no \"$word\""
done
# A summary longer than the first page's room below the heading begins there all the same, rather than leaving
# the page to the heading alone: long cache names make the oldest cache's and the extremes' rows many lines high.
long=$(printf 'mit sehr langem Namen %.0s' $(seq 24))
sed "s#<groundspeak:name>\([^<]*\)</groundspeak:name>#<groundspeak:name>\1 $long</groundspeak:name>#" \
    "$data/finds.gpx" >"$work/lang.gpx"
"$cli" --html "$work/lang.html" "$work/lang.gpx" >/dev/null || fail "long names: exit $?"
"$chromium" --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --user-data-dir="$work/profile-print" --no-pdf-header-footer \
    --print-to-pdf="$work/lang.pdf" "file://$work/lang.html" >/dev/null 2>&1 || fail "print long names: exit $?"
"$pdftotext" -f 1 -l 1 "$work/lang.pdf" "$work/lang-1.txt" || fail "pdftotext: exit $?"
grep -q 'Auf einen Blick' "$work/lang-1.txt" || fail "print: the first page holds no glance at the figures"

echo "print: A4, smallest text ${smallest} pt, every section"
