# Shared by the scripts: installs the Debian packages that are missing, and nothing else.
# shellcheck shell=bash

need_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installiere: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What the core, the CLI and their tests need to build and run (python3 drives the CLI's output tests).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libarchive-dev python3)

# What the formatting check needs: the clang-format of Debian 12, whose output .clang-format is held to.
FORMAT_PACKAGES=(clang-format-14)

# What the sanitizer builds and the fuzzers need on top: clang with its sanitizer and libFuzzer runtimes.
SANITIZER_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)

# What the window program needs on top, to build and to run: Qt Widgets (with BUILD_PACKAGES' qt6-base-dev),
# Qt's German translation and the free Tahoma.
WINDOW_PACKAGES=(qt6-translations-l10n fonts-wine)
# What the window's tests need on top: a display with a window manager and a hand on its keyboard, screenshots,
# MinGW's windres for the Windows resources, the desktop entry's validator, what dpkg-buildpackage needs for the
# Debian package (build-essential, debhelper, and the Build-Depends of debian/control, which BUILD_PACKAGES
# holds), and Debian's checks of the package: lintian, blhc for the build log's flags, man-db's lexgrog for the
# manual pages, appstreamcli, and bash-completion, in which the programs' completion runs.
WINDOW_TEST_PACKAGES=(xvfb openbox xdotool xclip x11-utils imagemagick python3 binutils-mingw-w64-x86-64
                      desktop-file-utils build-essential dpkg-dev debhelper lintian blhc man-db appstream
                      bash-completion)
# What the report page's test needs: a real browser to render and print it, ImageMagick to look at the
# screenshots and poppler's pdftotext for the sizes of the printed text.
REPORT_TEST_PACKAGES=(chromium imagemagick poppler-utils)
