#!/usr/bin/env bash
# `cmake --install` into a folder of the test's own: the program, the desktop entry and the icons in hicolor.
# Usage: install.sh BUILD_DIR DEST_DIR ICON_SIZE...
set -euo pipefail
build=$1
dest=$2
shift 2
rm -rf "$dest"
cmake --install "$build" --prefix "$dest" >/dev/null

fail() {
    echo "FEHLER: $*" >&2
    exit 1
}
[ -x "$dest/bin/fundtage" ] || fail "bin/fundtage fehlt"
# The installed CLI reads an archive through the installed ZIP module, which it finds relative to its own file.
json=$(LC_ALL=C.UTF-8 "$dest/bin/fundtage-cli" --json "$(dirname "$0")/../data/finds.zip") ||
    fail "bin/fundtage-cli liest kein ZIP-Archiv: $json"
[[ $json == *'"error":null,'*'"findCount":"6"'* ]] || fail "bin/fundtage-cli, ZIP-Archiv: $json"
desktop=$dest/share/applications/fundtage.desktop
[ -f "$desktop" ] || fail "fundtage.desktop fehlt"
grep -qx 'Exec=fundtage %f' "$desktop" || fail "Exec nicht „fundtage %f“: $(grep Exec "$desktop")"
grep -qx 'Icon=fundtage' "$desktop" || fail "Icon nicht „fundtage“"
grep -q '^Comment=.*finds' "$desktop" || fail "kein englischer Kommentar"
grep -q '^Comment\[de\]=.*Funde' "$desktop" || fail "kein deutscher Kommentar"
# The GPX type and its aliases as Debian's shared-mime-info knows them, so that file managers offer the program.
mime=$(sed -n 's/^MimeType=//p' "$desktop")
for type in application/gpx+xml application/gpx application/x-gpx+xml application/x-gpx; do
    [[ ";$mime" == *";$type;"* ]] || fail "MimeType ohne $type: $mime"
done
if [ -f /usr/share/mime/globs ]; then
    grep -qx 'application/gpx+xml:\*.gpx' /usr/share/mime/globs || fail "*.gpx ist in shared-mime-info nicht application/gpx+xml"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
for size in "$@"; do
    [ -f "$dest/share/icons/hicolor/${size}x${size}/apps/fundtage.png" ] || fail "Symbol ${size}x${size} fehlt"
done
[ -f "$dest/share/icons/hicolor/scalable/apps/fundtage.svg" ] || fail "scalable/apps/fundtage.svg fehlt"
echo "Installation: Programm, Desktop-Eintrag und Symbole an ihrem Platz"
