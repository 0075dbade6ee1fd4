#!/usr/bin/env bash
# Compiles the Windows resources with MinGW's windres and reads them back: the icon group MAINICON with an
# image for each size of icons/sizes.txt, the manifest as type 24, ID 1 in German and in English (United
# States), and no version resource.
# Usage: windres.sh RESOURCES_DIR
set -euo pipefail
resources=$1
windres=$(command -v x86_64-w64-mingw32-windres || command -v i686-w64-mingw32-windres || true)
if [ -z "$windres" ]; then
    echo "übersprungen: kein MinGW-windres (Debian: binutils-mingw-w64-x86-64)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# windres wants a C preprocessor; the host's does, since the .rc includes nothing.
"$windres" --preprocessor=cpp -I "$resources" "$resources/fundtage.rc" -O res -o "$work/fundtage.res"
"$windres" -J res -i "$work/fundtage.res" -O rc -o "$work/back.rc"
# The decompiled resources as one line per resource: language, name, type.
awk '/^LANGUAGE/ {lang = $2 $3} /^[^ \/].* [0-9]+ \/\* / {print lang, $1, $2}' "$work/back.rc" >"$work/list"

fail() {
    echo "FEHLER: $*" >&2
    cat "$work/list" >&2
    exit 1
}
images=$(grep -c . "$resources/icons/sizes.txt")
[ "$(grep -c ' 3$' "$work/list")" -eq "$images" ] || fail "nicht $images Symbolbilder"
grep -q '"MAINICON" 14$' "$work/list" || fail "keine Symbolgruppe MAINICON"
[ "$(grep -c ' 14$' "$work/list")" -eq 1 ] || fail "mehr als eine Symbolgruppe"
grep -qx '7,1 1 24' "$work/list" || fail "kein Manifest in Sprache 1031"
grep -qx '9,1 1 24' "$work/list" || fail "kein Manifest in Sprache 1033"
[ "$(grep -c ' 24$' "$work/list")" -eq 2 ] || fail "nicht genau zwei Manifeste"
! grep -q ' 16$' "$work/list" || fail "eine Versionsressource"
echo "Windows-Ressourcen: MAINICON mit $images Bildern, Manifest in 1031 und 1033, keine Versionsressource"
