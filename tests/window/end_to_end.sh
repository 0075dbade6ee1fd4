#!/usr/bin/env bash
# The real program under Xvfb with openbox, which makes Alt+F4 a close request, twice:
# 1. `fundtage FIXTURE`: the hints forbid maximising; the per-day pane, copied to the clipboard, must hold what
#    the CLI finds. Ctrl+B: the desktop's opener (a stand-in for xdg-open, which Qt calls) gets the page in
#    the cache folder, the CLI's --html page.
# 2. `fundtage`: Ctrl+O, the fixture's path typed into the open dialog, Enter, the run; the dates pane must
#    hold the CLI's dates. Then F10 for "Datei", "s" for "Bericht speichern...", a path outside the home folder typed into the
#    save dialog, Enter: the page must be the CLI's --html page. Alt+F4: the program must end with exit code
#    0, and the home folder must be as before (the dialogs keep no history there).
# 3. At 192 dpi, where the window is taller than the 1024-pixel screen: frame, title bar included, on the screen.
#
# Usage: end_to_end.sh PROGRAM CLI FIXTURE [SCREENSHOT.png]
# With SCREENSHOT, the window after the first run is saved there, frame included.
set -euo pipefail

program=$1
cli=$2
fixture=$(readlink -f "$3")
screenshot=${4:-}

for tool in Xvfb openbox xdotool xclip xprop xwininfo import python3; do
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

# Waits up to $1 tenths of a second, three times that in truth, for the command after it to succeed. A wait
# costs only when it fails; on a starved machine (CI with every core busy) the window took some 60 s for what
# takes 8 s on a quiet one, and the dialog's 5 s were not enough.
wait_for() {
    local tenths=$(($1 * 3))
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

# The CLI's view of the fixture: one pane's lines, each followed by a line break.
expected() {
    "$cli" --json "$fixture" | python3 -c 'import json, sys; print("".join(l + "\n" for l in json.load(sys.stdin)[sys.argv[1]]), end="")' "$1"
}
expected dates >"$work/dates.expected"
"$cli" --html "$work/report.expected" "$fixture" >/dev/null
expected perDay >"$work/perday.expected"

# A display of our own; -displayfd tells which one is free.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 100 test -s "$work/display" || fail "Xvfb startet nicht: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/wm" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME=$work/wm XDG_CONFIG_HOME=$work/wm openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 100 xdotool search --class openbox || fail "openbox startet nicht"

# Starts the program with the given arguments and sets $window to its window, active.
start() {
    # Qt's own file dialog and theme, whatever desktop the machine would otherwise suggest.
    env -u XDG_CURRENT_DESKTOP -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
        -u XDG_CACHE_HOME QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        ${program_env:-} "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    wait_for 150 xdotool search --onlyvisible --name '^Anzahl Funde pro Tag$' || fail "kein Fenster"
    window=$(xdotool search --onlyvisible --name '^Anzahl Funde pro Tag$' | head -n1)
    xdotool windowactivate --sync "$window"
    wait_for 50 active_is "$window" || fail "Fenster wird nicht aktiv"
}

# Whether the focused pane, all of it copied, holds the expected text ($1: file).
pane_holds() {
    xdotool key --clearmodifiers ctrl+a ctrl+c
    xclip -o -selection clipboard >"$work/pane.txt" 2>/dev/null || return 1
    cmp -s "$work/pane.txt" "$1"
}

# Alt+F4; the program must end with exit code 0.
close_window() {
    xdotool windowactivate --sync "$window"
    xdotool key --clearmodifiers alt+F4
    wait_for 100 eval '! kill -0 "$program_pid" 2>/dev/null' || fail "Alt+F4 beendet das Programm nicht"
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "Rückgabewert $status statt 0: $(cat "$work/program.log")"
}

# The hints a window manager that honours them reads as "no maximising" (the Motif hints: the functions
# without maximise, 0x10, the decorations without its button, 0x40), while minimising stays (0x08, 0x20).
maximise_forbidden() {
    local hints flags functions decorations
    hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$hints" ] || fail "keine Motif-Hinweise am Fenster"
    IFS=, read -r flags functions decorations _ <<<"$hints"
    [ $((flags & 3)) -eq 3 ] || fail "Motif-Hinweise ohne Funktionen oder Rahmenteile: $hints"
    [ $((functions & 0x10)) -eq 0 ] && [ $((functions & 0x08)) -ne 0 ] ||
        fail "Motif-Funktionen erlauben Maximieren oder verbieten Minimieren: $hints"
    [ $((decorations & 0x40)) -eq 0 ] && [ $((decorations & 0x20)) -ne 0 ] ||
        fail "Motif-Rahmen mit Maximieren-Knopf oder ohne Minimieren-Knopf: $hints"
}

# A stand-in for the desktop's opener, first on the PATH: Qt hands a local page to xdg-open. It keeps a copy of
# what it was given to open.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
echo "\$1" >"$work/opened.url"
cp "\${1#file://}" "$work/opened.html"
OPENER
chmod +x "$work/bin/xdg-open"

# 1. The file on the command line; the focus goes from the dates pane to the per-day pane.
program_env="PATH=$work/bin:$PATH XDG_CACHE_HOME=$work/cache" start "$fixture"
maximise_forbidden
xdotool key --clearmodifiers Tab
wait_for 100 pane_holds "$work/perday.expected" ||
    fail "der Tagesbereich zeigt nicht, was fundtage-cli findet: $(head -c 300 "$work/pane.txt")"
if [ -n "$screenshot" ]; then
    # Out of the pane, so that nothing shows selected; -frame: with the window manager's frame.
    xdotool key --clearmodifiers ctrl+Home
    xdotool mousemove --window "$window" 5 5 click 1
    sleep 0.3
    import -frame -window "$window" "$screenshot"
fi
xdotool key --clearmodifiers ctrl+b
wait_for 100 test -s "$work/opened.html" || fail "Strg+B öffnet keinen Bericht: $(cat "$work/program.log")"
[ "$(cat "$work/opened.url")" = "file://$work/cache/fundtage/bericht.html" ] ||
    fail "Strg+B öffnet $(cat "$work/opened.url")"
cmp -s "$work/opened.html" "$work/report.expected" || fail "der gezeigte Bericht ist nicht der von fundtage-cli --html"
close_window

# 2. The open dialog, in a home folder whose every file is noted before.
find "$work/home" -printf '%P %s %T@\n' | sort >"$work/home.before"
start
xdotool key --clearmodifiers ctrl+o
wait_for 100 active_is_not "$window" || fail "Strg+O öffnet keinen Dialog"
dialog=$(xdotool getactivewindow)
xdotool type --delay 10 "$fixture"
# Enter in the active dialog, which must close then. A completion list that was open takes the first Enter.
accept_dialog() {
    local dialog=$1
    xdotool key Return
    if ! wait_for 20 gone "$dialog"; then
        xdotool key Return
    fi
    wait_for 50 gone "$dialog" || fail "der Dialog schließt nicht"
}
accept_dialog "$dialog"
xdotool windowactivate --sync "$window"
wait_for 100 pane_holds "$work/dates.expected" ||
    fail "der Datumsbereich zeigt nicht, was fundtage-cli findet: $(head -c 300 "$work/pane.txt")"
# The menu "Datei", opened by F10 (it has no access key), then, once it is open, the item's letter.
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        [ "$w" != "$window" ] && xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q '_MENU' && return 0
    done
    return 1
}
mkdir "$work/out"
xdotool key --clearmodifiers F10
wait_for 50 menu_open || fail "F10 öffnet das Menü „Datei“ nicht"
xdotool key s
wait_for 100 active_is_not "$window" || fail "„Bericht speichern...“ öffnet keinen Dialog"
dialog=$(xdotool getactivewindow)
xdotool key ctrl+a
xdotool type --delay 10 "$work/out/bericht.html"
accept_dialog "$dialog"
wait_for 50 test -s "$work/out/bericht.html" || fail "kein Bericht geschrieben"
cmp -s "$work/out/bericht.html" "$work/report.expected" || fail "der Bericht ist nicht der von fundtage-cli --html"
close_window
find "$work/home" -printf '%P %s %T@\n' | sort >"$work/home.after"
diff "$work/home.before" "$work/home.after" >"$work/home.diff" ||
    fail "das Programm hat im Home-Ordner geschrieben: $(cat "$work/home.diff")"

# Whether the window's frame lies within the screen's 1024 rows.
frame_on_screen() {
    local y height extents top bottom
    y=$(xwininfo -id "$window" | sed -n 's/^ *Absolute upper-left Y: *//p')
    height=$(xwininfo -id "$window" | sed -n 's/^ *Height: *//p')
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
    [ -n "$extents" ] || return 1
    top=$(echo "$extents" | cut -d, -f3 | tr -d ' ')
    bottom=$(echo "$extents" | cut -d, -f4 | tr -d ' ')
    echo "Rahmen von $((y - top)) bis $((y + height + bottom))" >"$work/frame.txt"
    [ $((y - top)) -ge 0 ] && [ $((y + height + bottom)) -le 1024 ]
}
program_env="QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=192" start
wait_for 30 frame_on_screen || fail "bei 192 dpi ragt das Fenster über den Bildschirm: $(cat "$work/frame.txt" 2>/dev/null)"
close_window
echo "Ende zu Ende: fundtage DATEI zeigt die Funde pro Tag, Strg+B den Bericht wie von fundtage-cli --html; Strg+O, Datei, Enter, Lauf, Bericht gespeichert wie von fundtage-cli --html, Alt+F4, Rückgabewert 0; Home-Ordner unverändert; bei 192 dpi auf dem Bildschirm"
