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

# What the core, the CLI and their tests need to build.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev)

# What the sanitizer builds and the fuzzers need on top: clang with its sanitizer and libFuzzer runtimes.
SANITIZER_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)
