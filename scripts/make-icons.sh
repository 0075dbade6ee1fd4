#!/usr/bin/env bash
# Renders the program icon from resources/fundtage.svg: the PNG sizes the program and the desktop use, and the
# Windows icon. Run it after changing the SVG and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages librsvg2-bin python3

mapfile -t sizes <resources/icons/sizes.txt
pngs=()
for size in "${sizes[@]}"; do
    out=resources/icons/fundtage-$size.png
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio resources/fundtage.svg --output "$out"
    pngs+=("$out")
done
python3 scripts/make-ico.py resources/fundtage.ico "${pngs[@]}"
echo "Geschrieben: ${pngs[*]} resources/fundtage.ico"
