#!/usr/bin/env bash
# CPack's Debian package: the programs, their desktop entry, icons, manual pages and AppStream file, the
# dependencies they need at run time, and no error from lintian (its warnings and notes are shown).
# Usage: deb_package.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
for tool in dpkg-shlibdeps dpkg-deb lintian appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "übersprungen: $tool fehlt (scripts/test.sh installiert es)"
        exit 77
    fi
done
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/fundtage_*.deb)

fail() {
    echo "FEHLER: $*" >&2
    exit 1
}
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n fonts-wine libarchive13; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends ohne $package: $depends"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer == *@*.* && $maintainer != *@localhost* ]] || fail "Maintainer ohne Adresse: $maintainer"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/fundtage ./usr/bin/fundtage-cli ./usr/share/applications/fundtage.desktop \
    ./usr/share/icons/hicolor/256x256/apps/fundtage.png ./usr/share/icons/hicolor/scalable/apps/fundtage.svg \
    ./usr/share/man/man1/fundtage.1.gz ./usr/share/man/man1/fundtage-cli.1.gz \
    ./usr/share/man/de/man1/fundtage.1.gz ./usr/share/man/de/man1/fundtage-cli.1.gz \
    ./usr/share/doc/fundtage/copyright ./usr/share/doc/fundtage/changelog.Debian.gz; do
    grep -qx "$file" <<<"$contents" || fail "$file fehlt im Paket"
done
metainfo=$(grep -x '\./usr/share/metainfo/.*\.metainfo\.xml' <<<"$contents") || fail "keine AppStream-Datei"

unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
for page in man1/fundtage.1.gz man1/fundtage-cli.1.gz de/man1/fundtage.1.gz de/man1/fundtage-cli.1.gz; do
    whatis=$(lexgrog "$unpacked/usr/share/man/$page") || fail "$page: kein NAME-Abschnitt, den man-db liest"
    [[ $whatis == *" - "?* ]] || fail "$page: $whatis"
done
# Each program's manual pages name every option its help names (the window answers --help without a display).
for program in cli/fundtage-cli shell/fundtage; do
    name=$(basename "$program")
    options=$("$build/$program" --help | grep -oE '^  -[^ ]+(, -[^ ]+)?' | tr -d ' ' | tr ',' '\n')
    [ -n "$options" ] || fail "$name --help nennt keine Option"
    for page in "man1/$name.1.gz" "de/man1/$name.1.gz"; do
        text=$(MANWIDTH=200 man -l "$unpacked/usr/share/man/$page" 2>/dev/null)
        for option in $options; do
            grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$text" || fail "$page nennt $option nicht"
        done
    done
done
# --no-net: the screenshot's address is the project's, not to be fetched by a test.
appstreamcli validate --no-net --pedantic "$unpacked/$metainfo" || fail "appstreamcli validate"

status=0
lintian_out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=$?
lintian_out=$(grep -v 'root privileges' <<<"$lintian_out" || true)
[ "$status" -eq 0 ] || fail "lintian meldet Fehler:"$'\n'"$lintian_out"
echo "Paket $(basename "$deb"): Depends: $depends"
echo "lintian (keine Fehler):"
echo "${lintian_out:-  nichts}"
