#!/usr/bin/env bash
# Installs what is missing, builds the window program and starts it, on the files and options given
# (`scripts/run.sh FILE` opens FILE). BUILD_DIR chooses the build folder.
set -euo pipefail
# The script changes into the project folder, so a relative file name is made absolute while it still means
# what the caller meant.
args=()
for arg in "$@"; do
    case $arg in
    -* | /*) args+=("$arg") ;;
    *) args+=("$PWD/$arg") ;;
    esac
done
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}"

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target fundtage
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Kein Bildschirm: DISPLAY und WAYLAND_DISPLAY sind leer. Das Programm liegt in $build/shell/fundtage." >&2
    exit 1
fi
exec "$build/shell/fundtage" "${args[@]}"
