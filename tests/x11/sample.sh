#!/usr/bin/env bash
# The sample area in the real window: Alt+Plus / Alt+Minus / Alt+M with real keys, the
# outline around the pointer, a 9 x 9 mean over a checkerboard giving the linear-light
# grey, the median a colour of the picture, and both kept in the settings file.
. "$(dirname "$0")/lib.sh"

# pointer_at X Y: the pointer to a point of the picture box, counted from its origin.
pointer_at() { pointer_to $((PIC_X + $1)) $((PIC_Y + $2)); }
# shown_at X Y: what the screen shows at a picture point, from a fresh screenshot.
shown_at()
{
    screenshot "$WORK/shown.rgb"
    client_pixel "$WORK/shown.rgb" $((PIC_X + $1)) $((PIC_Y + $2))
}

start_xvfb
mkdir -p "$WORK/pictures"
# 96x96: a flat red 32x32 corner that the origin measurement looks for, the rest a
# black and white checkerboard, white where x + y is even.
awk 'BEGIN {
    print "P3"; print "96 96"; print "255"
    for (y = 0; y < 96; y++)
        for (x = 0; x < 96; x++)
            if (x < 32 && y < 32) print "255 0 0"
            else if ((x + y) % 2 == 0) print "255 255 255"
            else print "0 0 0"
}' | convert ppm:- -type TrueColor "BMP3:$WORK/pictures/board.bmp"

INSTALLED=$WORK/installed
start_program "$(install_program "$INSTALLED")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version 1.0.3")"
load_picture "$WORK/pictures/board.bmp"
measure_picture_origin "255 0 0"
log "picture origin at client $PIC_X,$PIC_Y"

# 3, 5, 9 (the keypad's plus among them), 15, and one step back to 9.
key_to "$MAIN_WIN" alt+plus alt+plus alt+KP_Add alt+plus alt+minus
pointer_at 59 60
pointer_at 60 60

# 41 white and 40 black pixels, averaged in linear light and encoded again.
grey=$(awk 'BEGIN { l = 41 / 81; v = 1.055 * l ^ (1 / 2.4) - 0.055; g = int(v * 255 + 0.5)
                    print g, g, g }')
log "9 x 9 mean over the checkerboard: $grey"
expect_eq "9 x 9 mean: preview" "$(wait_client_pixel 478 84 "$grey")" "$grey"

# The area is pixels 56..64; a dark ring lies on row 55 and a light one on row 54, where
# the checkerboard alone would alternate.
wait_client_pixel $((PIC_X + 60)) $((PIC_Y + 55)) "0 0 0" >/dev/null
for x in 59 60; do
    expect_eq "dark ring at $x,55" "$(shown_at "$x" 55)" "0 0 0"
    expect_eq "light ring at $x,54" "$(shown_at "$x" 54)" "255 255 255"
    expect_eq "dark ring at 65,$x" "$(shown_at 65 "$x")" "0 0 0"
done
xdotool click 1
expect_eq "9 x 9 mean: slot 1" "$(wait_slot_pixel 1 face "$grey")" "$grey"

# Moving on leaves no trail: the old ring's place shows the checkerboard again.
pointer_at 70 60
expect_eq "old ring gone" "$(wait_client_pixel $((PIC_X + 59)) $((PIC_Y + 55)) "255 255 255")" \
    "255 255 255"

# The median of a 9 x 9 checkerboard is the majority, the colour under the pointer.
key_to "$MAIN_WIN" alt+m
pointer_at 71 60
pointer_at 70 61
expect_eq "9 x 9 median: preview" "$(wait_client_pixel 478 84 "0 0 0")" "0 0 0"
xdotool click 1
expect_eq "9 x 9 median: slot 2" "$(wait_slot_pixel 2 face "0 0 0")" "0 0 0"

click_at 202 15
wait_program_exit 5
expect_eq "settings: size" "$(ini_value "$INSTALLED/tintorapicker.ini" Data Probe)" "9"
expect_eq "settings: mode" "$(ini_value "$INSTALLED/tintorapicker.ini" Data ProbeArt)" "Median"
finish
