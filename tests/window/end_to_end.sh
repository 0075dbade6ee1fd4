#!/usr/bin/env bash
# The real program under Xvfb with openbox, which makes Alt+F4 a close request: Ctrl+O, the fixture's path
# typed into the open dialog, Enter, the run, Alt+F4; the program must end with exit code 0 and the run must
# have changed what the window shows.
#
# Usage: end_to_end.sh PROGRAM FIXTURE [SCREENSHOT.png]
# With SCREENSHOT, the window after the run is saved there, frame included.
set -euo pipefail

program=$1
fixture=$(readlink -f "$2")
screenshot=${3:-}

for tool in Xvfb openbox xdotool import compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "übersprungen: $tool fehlt (scripts/test.sh installiert es)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FEHLER: $*" >&2
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
active_is_not() { ! active_is "$1"; }
gone() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

# A display of our own; -displayfd tells which one is free.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 100 test -s "$work/display" || fail "Xvfb startet nicht: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

HOME=$work XDG_CONFIG_HOME=$work openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 100 xdotool search --class openbox || sleep 1

# Qt's own file dialog and theme, whatever desktop the machine would otherwise suggest.
env -u XDG_CURRENT_DESKTOP -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work" \
    XDG_RUNTIME_DIR="$work" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

wait_for 150 xdotool search --onlyvisible --name '^Anzahl Funde pro Tag$' || fail "kein Fenster"
window=$(xdotool search --onlyvisible --name '^Anzahl Funde pro Tag$' | head -n1)
xdotool windowactivate --sync "$window"
wait_for 50 active_is "$window" || fail "Fenster wird nicht aktiv"
sleep 0.5
import -window root "$work/before.png"

xdotool key --clearmodifiers ctrl+o
wait_for 100 active_is_not "$window" || fail "Strg+O öffnet keinen Dialog"
dialog=$(xdotool getactivewindow)
sleep 0.5
xdotool type --delay 10 "$fixture"
sleep 0.3
xdotool key Return
# A completion list that was open takes the first Enter.
if ! wait_for 20 gone "$dialog"; then
    xdotool key Return
fi
wait_for 50 gone "$dialog" ||
    fail "der Dialog schließt nicht"

# The fixture's run takes a fraction of a second; then the panes are filled.
sleep 2
import -window root "$work/after.png"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
[ "${changed%%.*}" -gt 1000 ] 2>/dev/null || fail "nach dem Lauf zeigt das Fenster nichts Neues ($changed Pixel)"

if [ -n "$screenshot" ]; then
    # -frame: with the window manager's frame around the window.
    import -frame -window "$window" "$screenshot"
fi

xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+F4
for ((i = 0; i < 100; i++)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "Alt+F4 beendet das Programm nicht"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "Rückgabewert $status statt 0: $(cat "$work/program.log")"
echo "Ende zu Ende: Strg+O, Datei, Enter, Lauf, Alt+F4, Rückgabewert 0"
