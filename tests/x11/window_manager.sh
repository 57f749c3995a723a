#!/usr/bin/env bash
# The real program under a window manager (openbox): what only a real screen, a real wheel
# and a real frame show. A press before any picture turns the picture area white at once;
# a drag off the picture keeps the preview; the wheel over the picture box's scroll bars
# scrolls 15 px down and never sideways; the frame counts toward the minimum size.
. "$(dirname "$0")/lib.sh"

command -v openbox >/dev/null || { log "SKIP: openbox is not installed"; exit 77; }

PREVIEW_FACE=(478 84)

# With a frame around it the window's client area lies inside the frame, so its place is
# taken from the client window itself.
use_client_area()
{
    MAIN_WIN=$1
    MAIN_X=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ { print $4 }')
    MAIN_Y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y:/ { print $4 }')
}

# frame_size ID: "WxH" of the window manager's frame around the window, borders included.
frame_size()
{
    local frame
    frame=$(xwininfo -id "$1" -tree | awk '/Parent window id:/ { print $4 }')
    xwininfo -id "$frame" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        /Border width:/ { b = $3 } END { print w + 2 * b "x" h + 2 * b }'
}

start_xvfb
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
STARTED_PIDS+=($!)
for ((i = 0; i < 50; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    die "openbox did not start"

mkdir -p "$WORK/pictures"
blocks_picture "$WORK/pictures/blocks.bmp" '#c81e32' '#1e9664' '#fadc0a' '#0000ff' \
    '#0a0b0c' '#ff00ff' '#00ffff' '#808080'
# Red counts the rows and green the columns, so the corner shown tells the scroll position.
convert -size 700x700 xc:black -channel R -fx '(j % 256) / 255' -channel G \
    -fx '(i % 256) / 255' +channel -type TrueColor "BMP3:$WORK/pictures/rows.bmp"

start_program "$(install_program "$WORK/installed")"
main=$(wait_window "Korvalin Tintora Picker Version $IMGPICKER_VERSION")
# The frame arrives a moment after the window maps.
framed() { ! xwininfo -id "$1" -tree | grep -q 'Parent window id:.*(the root window)'; }
for ((i = 0; i < 50; i++)); do
    framed "$main" && break
    sleep 0.1
done
framed "$main" || die "no window manager frame around the window"
use_client_area "$main"

# A press before any picture: white in slot 1 and in the 121 x 77 picture area.
screenshot "$WORK/start.rgb"
workspace=$(client_pixel "$WORK/start.rgb" 60 70)
background=$(client_pixel "$WORK/start.rgb" 355 140)
[[ $workspace != "255 255 255" ]] || die "the empty picture box is already white"
click_at 60 70
expect_eq "slot 1 after a press before any picture" "$(wait_slot_pixel 1 face "255 255 255")" \
    "255 255 255"
expect_eq "picture area after a press before any picture" \
    "$(wait_client_pixel 60 70 "255 255 255")" "255 255 255"
expect_eq "outside the 121 x 77 area" "$(wait_client_pixel 200 200 "$workspace")" "$workspace"

# Dragged off the picture with the button held, the preview keeps the last colour.
load_picture "$WORK/pictures/blocks.bmp"
measure_picture_origin "200 30 50"
pointer_to $((PIC_X + 16)) $((PIC_Y + 16))
expect_eq "preview over the first block" "$(wait_client_pixel "${PREVIEW_FACE[@]}" "200 30 50")" \
    "200 30 50"
xdotool mousedown 1
for place in "450 300" "300 -20" "-40 380"; do # the board, the title bar, left of the window
    read -r x y <<<"$place"
    pointer_to "$x" "$y"
    sleep 0.3
    screenshot "$WORK/drag.rgb"
    expect_eq "preview while dragged to $x,$y" \
        "$(client_pixel "$WORK/drag.rgb" "${PREVIEW_FACE[@]}")" "200 30 50"
done
xdotool mouseup 1
expect_eq "pick on the press" "$(wait_slot_pixel 2 face "200 30 50")" "200 30 50"
sleep 0.3
screenshot "$WORK/released.rgb"
expect_eq "no pick on the release outside: slot 3 still empty" \
    "$(slot_pixel "$WORK/released.rgb" 3 face)" "$background"

# The wheel over the box's own scroll bars: 15 px down per notch, never sideways.
# It lies where the blocks lay, at the box's top-left.
load_picture "$WORK/pictures/rows.bmp"
expect_eq "rows picture shown" "$(wait_client_pixel "$PIC_X" "$PIC_Y" "0 0 0")" "0 0 0"
pointer_to 340 180 # the vertical scroll bar
xdotool click 5
expect_eq "one notch over the vertical bar" "$(wait_client_pixel "$PIC_X" "$PIC_Y" "15 0 0")" \
    "15 0 0"
pointer_to 150 $((392 - 6)) # the horizontal scroll bar
xdotool click 5
expect_eq "one notch over the horizontal bar" "$(wait_client_pixel "$PIC_X" "$PIC_Y" "30 0 0")" \
    "30 0 0"
xdotool click 4
expect_eq "one notch up over the horizontal bar" \
    "$(wait_client_pixel "$PIC_X" "$PIC_Y" "15 0 0")" "15 0 0"

# The smallest the window can be made is 500 x 380 with its frame.
xdotool windowsize "$main" 100 100
for ((i = 0; i < 20; i++)); do
    outer=$(frame_size "$main")
    [[ $outer == "500x380" ]] && break
    sleep 0.1
done
expect_eq "smallest outer size" "$outer" "500x380"

click_at 202 15
wait_program_exit 5
finish
