#!/usr/bin/env bash
# Installs what is missing, builds the window program and starts it. BUILD_DIR chooses the build folder.
set -euo pipefail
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
exec "$build/shell/fundtage"
