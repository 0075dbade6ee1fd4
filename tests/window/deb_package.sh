#!/usr/bin/env bash
# CPack's Debian package: the program, its desktop entry and icons, and the dependencies it needs at run time.
# Usage: deb_package.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "übersprungen: dpkg-dev fehlt (scripts/test.sh installiert es)"
    exit 77
fi
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/fundtage_*.deb)

fail() {
    echo "FEHLER: $*" >&2
    exit 1
}
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n fonts-wine; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends ohne $package: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/fundtage ./usr/share/applications/fundtage.desktop \
    ./usr/share/icons/hicolor/256x256/apps/fundtage.png ./usr/share/icons/hicolor/scalable/apps/fundtage.svg; do
    grep -qx "$file" <<<"$contents" || fail "$file fehlt im Paket"
done
echo "Paket $(basename "$deb"): Depends: $depends"
