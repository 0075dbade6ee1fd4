#!/usr/bin/env bash
# `cmake --install` into a folder of the test's own: the program, the desktop entry and the icons in hicolor.
# Usage: install.sh BUILD_DIR DEST_DIR
set -euo pipefail
build=$1
dest=$2
rm -rf "$dest"
cmake --install "$build" --prefix "$dest" >/dev/null

fail() {
    echo "FEHLER: $*" >&2
    exit 1
}
[ -x "$dest/bin/fundtage" ] || fail "bin/fundtage fehlt"
desktop=$dest/share/applications/fundtage.desktop
[ -f "$desktop" ] || fail "fundtage.desktop fehlt"
grep -qx 'Exec=fundtage' "$desktop" || fail "Exec nicht „fundtage“ ohne Dateiargument: $(grep Exec "$desktop")"
grep -qx 'Icon=fundtage' "$desktop" || fail "Icon nicht „fundtage“"
grep -q '^Comment=.*Funde' "$desktop" || fail "kein deutscher Kommentar"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
for size in 256 128 96 80 72 64 48 32 24 16; do
    [ -f "$dest/share/icons/hicolor/${size}x${size}/apps/fundtage.png" ] || fail "Symbol ${size}x${size} fehlt"
done
[ -f "$dest/share/icons/hicolor/scalable/apps/fundtage.svg" ] || fail "scalable/apps/fundtage.svg fehlt"
echo "Installation: Programm, Desktop-Eintrag und Symbole an ihrem Platz"
