#!/usr/bin/env bash
# The Debian package as Debian builds it: dpkg-buildpackage in a copy of the tree, with Debian's flags (blhc
# reads the build log) and the unit tests; lintian on the source and the binary package; the files and
# dependencies the programs need; the manual pages, the AppStream file and the bash completion; the programs
# run from the unpacked package; and a second build, elsewhere, at the same time and without the tests, byte for
# byte the same.
# Usage: deb_package.sh SOURCE_DIR OUT_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
out=$2
for tool in dpkg-buildpackage dpkg-source dh lintian blhc appstreamcli lexgrog man; do
    if ! command -v "$tool" >/dev/null; then
        echo "übersprungen: $tool fehlt (scripts/test.sh installiert es)"
        exit 77
    fi
done
completion_lib=/usr/share/bash-completion/bash_completion
if [ ! -f "$completion_lib" ]; then
    echo "übersprungen: bash-completion fehlt (scripts/test.sh installiert es)"
    exit 77
fi

fail() {
    echo "FEHLER: $*" >&2
    exit 1
}

# The version and the day of the release are CMake's; the changelog, which dpkg takes them from, must agree.
version=$(sed -n 's/^project(Fundtage VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
release_date=$(sed -n 's/^set(FUNDTAGE_RELEASE_DATE \([^ )]*\))/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] && [ -n "$release_date" ] || fail "Version oder FUNDTAGE_RELEASE_DATE nicht in CMakeLists.txt"
debian_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Date)" +%F)
[ "${debian_version%-*}" = "$version" ] || fail "debian/changelog: Version $debian_version, CMake: $version"
[ "$changelog_date" = "$release_date" ] || fail "debian/changelog: $changelog_date, FUNDTAGE_RELEASE_DATE: $release_date"

# A copy of the tree as a clean clone has it, with the changes not yet committed: what git tracks or would.
copyTree() {
    local dest=$1
    mkdir -p "$dest"
    if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$src" ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do
                [ -e "$src/$file" ] && printf '%s\0' "$file"
            done | tar -C "$src" --null -T - -cf - | tar -C "$dest" -xf -
    else
        tar -C "$src" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$dest" -xf -
    fi
}

# SOURCE_DATE_EPOCH from the changelog, as dpkg-buildpackage sets it when it is not set already.
unset SOURCE_DATE_EPOCH
# DIR OPTIONS [source]: a copy in DIR built with DEB_BUILD_OPTIONS; before that, if asked for, the source
# package for lintian's look at debian/, from an upstream tarball of the same tree without debian/.
buildPackage() {
    local dir=$1 options=$2
    copyTree "$dir/fundtage-$version"
    if [ "${3:-}" = source ]; then
        tar -C "$dir" --exclude="fundtage-$version/debian" -cJf "$dir/fundtage_$version.orig.tar.xz" \
            "fundtage-$version"
        (cd "$dir" && dpkg-source -b "fundtage-$version") >"$dir/source.log" 2>&1 ||
            fail "dpkg-source -b:"$'\n'"$(cat "$dir/source.log")"
    fi
    (cd "$dir/fundtage-$version" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b) >"$dir/build.log" 2>&1 ||
        fail "dpkg-buildpackage ($options):"$'\n'"$(tail -n 40 "$dir/build.log")"
}

rm -rf "$out"
mkdir -p "$out"
# The second build runs beside the first and all the checks of its package: each has steps that use one core
# (configuring, linking, lintian), which the other fills. Its own process group, so that a failure here ends
# it too.
set -m
buildPackage "$out/second" "nocheck parallel=2" &
second_build=$!
set +m
trap '[ -z "$second_build" ] || kill -- "-$second_build" 2>/dev/null || true' EXIT
buildPackage "$out/first" parallel=2 source
first=$out/first
deb=$(ls "$first"/fundtage_"$debian_version"_*.deb)
grep -q -- '-L unit' "$first/build.log" && grep -Eq '100% tests passed, 0 tests failed out of [1-9]' "$first/build.log" ||
    fail "dpkg-buildpackage lief die Unit-Tests nicht"
blhc_out=$(blhc --debian --all --line-numbers "$first/build.log" 2>&1) || fail "blhc:"$'\n'"$blhc_out"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n fonts-wine libarchive13; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends ohne $package: $depends"
done
twice=$(sed 's/([^)]*)//g' <<<"$depends" | tr ',|' '\n\n' | tr -d ' ' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends nennt zweimal: $twice"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/fundtage ./usr/bin/fundtage-cli ./usr/share/applications/fundtage.desktop \
    ./usr/share/icons/hicolor/256x256/apps/fundtage.png ./usr/share/icons/hicolor/scalable/apps/fundtage.svg \
    ./usr/share/man/man1/fundtage.1.gz ./usr/share/man/man1/fundtage-cli.1.gz \
    ./usr/share/man/de/man1/fundtage.1.gz ./usr/share/man/de/man1/fundtage-cli.1.gz \
    ./usr/share/bash-completion/completions/fundtage ./usr/share/bash-completion/completions/fundtage-cli \
    ./usr/share/doc/fundtage/copyright ./usr/share/doc/fundtage/changelog.Debian.gz \
    "./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/fundtage/fundtage-zip.so"; do
    grep -qx "$file" <<<"$contents" || fail "$file fehlt im Paket"
done
metainfo=$(grep -x '\./usr/share/metainfo/.*\.metainfo\.xml' <<<"$contents") || fail "keine AppStream-Datei"

root=$out/root
dpkg -x "$deb" "$root"
[ "$("$root/usr/bin/fundtage-cli" --version)" = "fundtage-cli $version" ] || fail "fundtage-cli --version"
[ "$("$root/usr/bin/fundtage" --version)" = "fundtage $version" ] || fail "fundtage --version"
json=$(LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 "$root/usr/bin/fundtage-cli" --json - <"$src/tests/data/finds.gpx") ||
    fail "fundtage-cli --json"
[ "$json" = "$(cat "$src/tests/cli/standard-input.jsonl")" ] || fail "fundtage-cli --json: $json"
# The same export as a ZIP archive: read through the package's own ZIP module, found beside the programs.
json=$(LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 "$root/usr/bin/fundtage-cli" --json - <"$src/tests/data/finds.zip") ||
    fail "fundtage-cli --json (ZIP): $json"
[ "$json" = "$(cat "$src/tests/cli/standard-input.jsonl")" ] || fail "fundtage-cli --json (ZIP): $json"

for page in man1/fundtage.1.gz man1/fundtage-cli.1.gz de/man1/fundtage.1.gz de/man1/fundtage-cli.1.gz; do
    whatis=$(lexgrog "$root/usr/share/man/$page") || fail "$page: kein NAME-Abschnitt, den man-db liest"
    [[ $whatis == *" - "?* ]] || fail "$page: $whatis"
done
# The options a program's --help names (the window answers it without a display).
helpOptions() {
    "$root/usr/bin/$1" --help | grep -oE '^  -[^ ]+(, -[^ ]+)?' | tr -d ' ' | tr ',' '\n' | LC_ALL=C sort
}
# Each program's manual pages name every option of its help.
for program in fundtage-cli fundtage; do
    options=$(helpOptions "$program")
    [ -n "$options" ] || fail "$program --help nennt keine Option"
    for page in "man1/$program.1.gz" "de/man1/$program.1.gz"; do
        text=$(MANWIDTH=200 man -l "$root/usr/share/man/$page" 2>/dev/null)
        for option in $options; do
            grep -qE -- "(^|[ ,])$option( |,|$)" <<<"$text" || fail "$page nennt $option nicht"
        done
    done
done
# --no-net: the screenshot's address is the project's, not to be fetched by a test.
appstreamcli validate --no-net --pedantic "$root/$metainfo" || fail "appstreamcli validate"

# The completion bash-completion loads for PROGRAM, asked for the last of WORDS in a folder of a few files:
# what complete -p names and what the function leaves in COMPREPLY, sorted.
completionFolder=$out/completion
mkdir -p "$completionFolder/sub"
touch "$completionFolder"/{a.gpx,B.GPX,c.zip,d.txt,-x.gpx}
completions() {
    local program=$1
    (cd "$completionFolder" && bash --norc --noprofile -c '
        source "$1"
        source "$2"
        shift 2
        registered=$(complete -p "$1") || exit 1
        [ "$registered" = "complete -F _${1//-/_} $1" ] || { echo "complete -p: $registered"; exit 1; }
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        "_${1//-/_}" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort
    ' bash "$completion_lib" "$root/usr/share/bash-completion/completions/$program" "$@")
}
# The words typed, | and what completes the last of them, separated by spaces.
completion_cases=(
    "fundtage-cli --h|--help --home --html"
    "fundtage-cli |-x.gpx B.GPX a.gpx c.zip sub"
    "fundtage-cli --json a.gpx |-x.gpx B.GPX a.gpx c.zip sub"
    "fundtage-cli --html |-x.gpx B.GPX a.gpx c.zip d.txt sub"
    "fundtage-cli --stats -- -|-x.gpx"
    "fundtage --|--help --version"
    "fundtage |-x.gpx B.GPX a.gpx c.zip sub"
    "fundtage -- -|-x.gpx"
    "fundtage a.gpx |"
)
for row in "${completion_cases[@]}"; do
    read -r -a words <<<"${row%%|*}"
    [[ ${row%%|*} == *" " ]] && words+=("")
    got=$(completions "${words[@]}" | tr '\n' ' ') || fail "Vervollständigung „${row%%|*}“: $got"
    [ "${got% }" = "${row#*|}" ] || fail "Vervollständigung „${row%%|*}“: „${got% }“ statt „${row#*|}“"
done
# A lone - offers exactly the options of the program's help.
for program in fundtage-cli fundtage; do
    got=$(completions "$program" - | LC_ALL=C sort)
    [ "$got" = "$(helpOptions "$program")" ] || fail "Vervollständigung von $program -: $(tr '\n' ' ' <<<"$got")"
done

# lintian as strict as it goes, overrides shown (O:). No error, no hardening tag but an overridden one, and
# each tag it still reports is one that the table of docs/packaging.md explains (and that table holds no tag it no longer
# reports).
status=0
lintian_out=$(lintian -EvIL +pedantic --show-overrides --fail-on error --tag-display-limit 0 \
    "$first/fundtage_$debian_version.dsc" "$deb" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "lintian meldet Fehler:"$'\n'"$lintian_out"
tags=$(sed -nE 's/^[EWIPXO]: fundtage[^:]*: ([^ ]+).*/\1/p' <<<"$lintian_out" | sort -u)
hardening=$(grep -E '^[EWIPX]: fundtage[^:]*: hardening-' <<<"$lintian_out" || true)
[ -z "$hardening" ] || fail "lintian:"$'\n'"$hardening"
documented_tags=$(sed -n '/^## The Debian package/,/^## /s/^| `\([a-z0-9-]*\).*/\1/p' "$src/docs/packaging.md" | sort -u)
[ "$tags" = "$documented_tags" ] ||
    fail "lintian meldet: $(tr '\n' ' ' <<<"$tags"); docs/packaging.md nennt: $(tr '\n' ' ' <<<"$documented_tags")"

# The same commit built again, at another path and without the tests, gives the same bytes.
wait "$second_build" || exit 1
second_build=
for file in "$first"/*.deb; do
    cmp -s "$file" "$out/second/$(basename "$file")" || fail "$(basename "$file") nicht reproduzierbar"
done

echo "Paket $(basename "$deb"): Depends: $depends"
echo "lintian (keine Fehler, kein hardening-*):"
grep -E '^[EWIPXO]: ' <<<"$lintian_out" || echo "  nichts"
