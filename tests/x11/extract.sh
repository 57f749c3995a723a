#!/usr/bin/env bash
# Ctrl+E fills every empty slot from the picture around a picked colour, and Ctrl+Z takes
# the whole fill back in one step.
. "$(dirname "$0")/lib.sh"

point_at() { pointer_to $((PIC_X + $1)) $((PIC_Y + $2)); }

# empty_slots SCREENSHOT: how many of the 16 slots show the window colour.
empty_slots()
{
    local n count=0
    for ((n = 1; n <= 16; n++)); do
        [[ $(slot_pixel "$1" $n face) == "$WINDOW" ]] && count=$((count + 1))
    done
    echo "$count"
}

# wait_empty_slots N: polls until that many slots are empty; prints the last count.
wait_empty_slots()
{
    local i got
    for ((i = 0; i < 50; i++)); do
        screenshot "$WORK/board.rgb"
        got=$(empty_slots "$WORK/board.rgb")
        [[ $got == "$1" ]] && break
        sleep 0.1
    done
    echo "$got"
}

start_xvfb
# Twenty clearly different colours, more than the board holds.
blocks_picture "$WORK/blocks.bmp" '#c81e32' '#1e9664' '#fadc0a' '#0a0b0c' '#ffffff' \
    '#3050e0' '#e07020' '#70d0f0' '#602080' '#a0a0a0' '#20c020' '#f0a0c0' '#805020' \
    '#004040' '#ff00ff' '#d0d060' '#400000' '#90ff90' '#0000a0' '#ff8080'
"$IMGPICKER_DECODE" "$WORK/blocks.bmp" "$WORK/blocks.ppm"
FIRST=$(decoded_pixel "$WORK/blocks.ppm" 40 10)

start_program "$(install_program "$WORK/installed")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version 1.0.3")"
screenshot "$WORK/start.rgb"
WINDOW=$(client_pixel "$WORK/start.rgb" 354 300)

load_picture "$WORK/blocks.bmp"
measure_picture_origin "$(decoded_pixel "$WORK/blocks.ppm" 0 0)"
point_at 40 10
xdotool click 1
expect_eq "slot 1 picked" "$(wait_slot_pixel 1 face "$FIRST")" "$FIRST"
expect_eq "one slot filled" "$(wait_empty_slots 15)" 15

key_to "$MAIN_WIN" ctrl+e
expect_eq "all slots filled" "$(wait_empty_slots 0)" 0
expect_eq "slot 1 kept" "$(slot_pixel "$WORK/board.rgb" 1 face)" "$FIRST"
# The filled slots' frames are shaded as a pick shades them.
for n in 2 9 16; do
    face=$(slot_pixel "$WORK/board.rgb" $n face)
    expect_eq "slot $n frame" "$(slot_pixel "$WORK/board.rgb" $n frame)" "$(darkened "$face")"
done
# No colour twice.
expect_eq "different colours" "$(for ((n = 1; n <= 16; n++)); do
    slot_pixel "$WORK/board.rgb" $n face
done | sort -u | wc -l)" 16

key_to "$MAIN_WIN" ctrl+z
expect_eq "undone in one step" "$(wait_empty_slots 15)" 15
expect_eq "slot 1 after undoing" "$(slot_pixel "$WORK/board.rgb" 1 face)" "$FIRST"

click_at 202 15
wait_program_exit 5
finish
