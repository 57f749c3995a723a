#!/usr/bin/env bash
# Ctrl+B takes the desktop as the picture: the root window's colour and another program's
# window come back exactly, and the program's own window is not in the screenshot.
. "$(dirname "$0")/lib.sh"

if ! command -v xsetroot >/dev/null; then
    echo "SKIP: xsetroot is not installed" >&2
    exit 77
fi

ROOT='#3c6e91'
ROOT_RGB='60 110 145'
LEFT_RGB='210 55 30'
RIGHT_RGB='20 160 80'

start_xvfb
xsetroot -solid "$ROOT"
# Another program's window of two known colours, left half and right half.
convert -size 240x160 xc:'#d2371e' -fill '#14a050' -draw 'rectangle 120,0 239,159' \
    "$WORK/other.png"
display -geometry +260+200 -title other "$WORK/other.png" &
STARTED_PIDS+=("$!")
for ((i = 0; i < 50; i++)); do
    xdotool search --onlyvisible --name '^other$' >/dev/null 2>&1 && break
    sleep 0.1
done

# The program comes up later, so it lies over the other window.
start_program "$(install_program "$WORK/installed")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version 1.0.3")"
log "main window at $MAIN_X,$MAIN_Y"

screenshot "$WORK/before.rgb"
# The spots the checks press on, in screen coordinates, must lie under the picture box.
LEFT_SPOT=(300 260)
RIGHT_SPOT=(440 300)
ROOT_SPOT=(250 400)
for spot in "${LEFT_SPOT[*]}" "${RIGHT_SPOT[*]}" "${ROOT_SPOT[*]}"; do
    read -r x y <<<"$spot"
    ((x > MAIN_X + 20 && x < MAIN_X + 300 && y > MAIN_Y + 50 && y < MAIN_Y + 330)) ||
        die "spot $x,$y is not under the picture box of the window at $MAIN_X,$MAIN_Y"
    got=$(pixel "$WORK/before.rgb" "$x" "$y")
    [[ $got != "$ROOT_RGB" && $got != "$LEFT_RGB" && $got != "$RIGHT_RGB" ]] ||
        die "the window does not cover $x,$y before the screenshot"
done

screen_press()
{
    xdotool mousemove --sync "$1" "$2"
    xdotool click 1
}

# Ctrl+B with the pointer over the other window's left half: a press there without
# moving takes the screen pixel that lay under the pointer.
xdotool mousemove --sync "${LEFT_SPOT[@]}"
key_to "$MAIN_WIN" ctrl+b
expect_eq "picture box after Ctrl+B" \
    "$(wait_client_pixel $((LEFT_SPOT[0] - MAIN_X)) $((LEFT_SPOT[1] - MAIN_Y)) "$LEFT_RGB" 5)" \
    "$LEFT_RGB"
use_main_window "$MAIN_WIN"
screen_press "${LEFT_SPOT[@]}"
expect_eq "slot 1 from the other window's left half" "$(wait_slot_pixel 1 face "$LEFT_RGB")" \
    "$LEFT_RGB"
# The rest of the desktop lies where it lay on the screen.
screen_press "${RIGHT_SPOT[@]}"
expect_eq "slot 2 from its right half" "$(wait_slot_pixel 2 face "$RIGHT_RGB")" "$RIGHT_RGB"
screen_press "${ROOT_SPOT[@]}"
expect_eq "slot 3 from the root window" "$(wait_slot_pixel 3 face "$ROOT_RGB")" "$ROOT_RGB"

finish
