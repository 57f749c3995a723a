#!/usr/bin/env bash
# Real pointer moves over a loaded picture drive the preview, real presses fill the slots.
. "$(dirname "$0")/lib.sh"

# Client coordinates of what the checks read.
PREVIEW_FACE=(478 84)
PREVIEW_FRAME=(361 84) # inside the frame's 1 px border, left of the face

# check_preview WHAT "R G B"
check_preview()
{
    local want_frame
    want_frame=$(darkened "$2")
    expect_eq "$1: preview face" "$(wait_client_pixel "${PREVIEW_FACE[@]}" "$2")" "$2"
    expect_eq "$1: preview frame" "$(wait_client_pixel "${PREVIEW_FRAME[@]}" "$want_frame")" \
        "$want_frame"
}

# check_slot N WHAT "R G B"
check_slot()
{
    local want_frame
    want_frame=$(darkened "$3")
    expect_eq "$2: slot $1 face" "$(wait_slot_pixel "$1" face "$3")" "$3"
    expect_eq "$2: slot $1 frame" "$(wait_slot_pixel "$1" frame "$want_frame")" \
        "$want_frame"
}

# point_at PICTURE_X PICTURE_Y: moves the real pointer over that picture pixel.
point_at() { pointer_to $((PIC_X + $1)) $((PIC_Y + $2)); }

start_xvfb
mkdir -p "$WORK/pictures"
# Channel values near the ends of the range and ones whose 15 % is not whole, so that
# rounding instead of truncating would show.
blocks_picture "$WORK/pictures/blocks.bmp" '#0a0b0c' '#ff0000' '#00ff00' '#0000ff' \
    '#c81e32' '#1e9664' '#fadc0a' '#ffffff'
blocks_picture "$WORK/pictures/blocks.jpg" '#202020' '#d04010' '#10a0e0' '#f0f0f0' \
    '#7f3f9f' '#40c040' '#e0c000' '#000000'
"$IMGPICKER_DECODE" "$WORK/pictures/blocks.bmp" "$WORK/bmp.ppm"
"$IMGPICKER_DECODE" "$WORK/pictures/blocks.jpg" "$WORK/jpg.ppm"

start_program "$(install_program "$WORK/installed")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version $IMGPICKER_VERSION")"

load_picture "$WORK/pictures/blocks.bmp"
measure_picture_origin "$(decoded_pixel "$WORK/bmp.ppm" 0 0)"
log "picture origin at client $PIC_X,$PIC_Y"

# Move across blocks; every place shows its own colour in the preview.
for place in "45 10" "80 20" "110 50" "16 48" "60 40"; do
    read -r x y <<<"$place"
    point_at "$x" "$y"
    check_preview "bitmap at $x,$y" "$(decoded_pixel "$WORK/bmp.ppm" "$x" "$y")"
done

# Presses with the left and the right button pick into slots 1 and 2.
point_at 80 20
xdotool click 1
check_slot 1 "left press" "$(decoded_pixel "$WORK/bmp.ppm" 80 20)"
point_at 70 40
xdotool click 3
check_slot 2 "right press" "$(decoded_pixel "$WORK/bmp.ppm" 70 40)"
check_slot 1 "after second press" "$(decoded_pixel "$WORK/bmp.ppm" 80 20)"

# A JPEG's colours are those the decoder makes of it, not the ones it was made from.
load_picture "$WORK/pictures/blocks.jpg"
measure_picture_origin "$(decoded_pixel "$WORK/jpg.ppm" 0 0)"
for place in "40 12" "75 20" "100 8" "20 45" "110 50"; do
    read -r x y <<<"$place"
    point_at "$x" "$y"
    check_preview "JPEG at $x,$y" "$(decoded_pixel "$WORK/jpg.ppm" "$x" "$y")"
done
point_at 40 40
xdotool click 1
check_slot 3 "JPEG press" "$(decoded_pixel "$WORK/jpg.ppm" 40 40)"

click_at 202 15
wait_program_exit 5
finish
