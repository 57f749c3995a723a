#!/usr/bin/env bash
# Real Ctrl+wheel zooms about the pointer; what is shown and picked there is the source pixel.
# Two pictures and a widened window take longer than the usual bound.
export X11_TIME_LIMIT=${X11_TIME_LIMIT:-150}
. "$(dirname "$0")/lib.sh"

# pointer_at X Y: the pointer to a point of the picture box, counted from its origin.
pointer_at() { pointer_to $((PIC_X + $1)) $((PIC_Y + $2)); }

ctrl_wheel()
{
    local button=$1 count=$2 i
    xdotool keydown ctrl
    for ((i = 0; i < count; i++)); do
        xdotool click "$button"
    done
    xdotool keyup ctrl
}

check_slot_face() { expect_eq "$2: slot $1" "$(wait_slot_pixel "$1" face "$3")" "$3"; }

start_xvfb
mkdir -p "$WORK/pictures"
# 256x256, each pixel its own colour (red = x, green = y), with a flat 32x32 corner that
# the origin measurement looks for.
awk 'BEGIN {
    print "P3"; print "256 256"; print "255"
    for (y = 0; y < 256; y++)
        for (x = 0; x < 256; x++)
            printf "%d %d 200\n", (x < 32 && y < 32) ? 0 : x, (x < 32 && y < 32) ? 0 : y
}' | convert ppm:- -type TrueColor "BMP3:$WORK/pictures/pixels.bmp"
"$IMGPICKER_DECODE" "$WORK/pictures/pixels.bmp" "$WORK/pixels.ppm"

start_program "$(install_program "$WORK/installed")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version $IMGPICKER_VERSION")"
load_picture "$WORK/pictures/pixels.bmp"
measure_picture_origin "$(decoded_pixel "$WORK/pixels.ppm" 0 0)"
log "picture origin at client $PIC_X,$PIC_Y"

# At 100 % the pointer's hot spot is on the top-left corner of pixel 60,50. Two steps in
# about it keep that point under the pointer: the view scrolls to 120,100 at 300 %.
pointer_at 60 50
want=$(decoded_pixel "$WORK/pixels.ppm" 60 50)
expect_eq "100 %: preview" "$(wait_client_pixel 478 84 "$want")" "$want"
ctrl_wheel 4 2

# 7 and 4 screen pixels further: view 187,154 at 300 % is pixel 62,51.
want=$(decoded_pixel "$WORK/pixels.ppm" 62 51)
expect_eq "300 %: shown under the pointer" \
    "$(wait_client_pixel $((PIC_X + 67)) $((PIC_Y + 54)) "$want")" "$want"
pointer_at 67 54
expect_eq "300 %: preview" "$(wait_client_pixel 478 84 "$want")" "$want"
xdotool click 1
check_slot_face 1 "300 % press" "$want"
# The neighbour three screen pixels on is the next source pixel, not a blend.
next=$(decoded_pixel "$WORK/pixels.ppm" 63 51)
expect_eq "300 %: next square" "$(wait_client_pixel $((PIC_X + 67 + 3)) $((PIC_Y + 54)) "$next")" \
    "$next"

# Three steps out: 200 %, 100 %, 67 %. The whole picture now fits and sits at the
# box's origin; the view is smoothed, but a press still takes the source pixel:
# 67,54 on the view is 100.5,81 on the picture.
ctrl_wheel 5 3
sleep 0.3
want=$(decoded_pixel "$WORK/pixels.ppm" 100 81)
pointer_at 66 54
pointer_at 67 54
expect_eq "67 %: preview" "$(wait_client_pixel 478 84 "$want")" "$want"
xdotool click 1
check_slot_face 2 "67 % press" "$want"

# Ctrl+1 returns to 100 %.
key_to "$MAIN_WIN" ctrl+1
want=$(decoded_pixel "$WORK/pixels.ppm" 90 70)
expect_eq "back at 100 %: shown" "$(wait_client_pixel $((PIC_X + 90)) $((PIC_Y + 70)) "$want")" \
    "$want"
pointer_at 90 70
expect_eq "back at 100 %: preview" "$(wait_client_pixel 478 84 "$want")" "$want"

# From the fitted view in a widened window, each step about the pointer keeps the picture
# point under it, while the picture can scroll one way, both ways or not yet at all. Each
# pixel's colour names its place: red and green the low bytes of x and y, blue the rest.
python3 -c '
import sys
w, h = 1600, 1200
rows = (bytes(v for x in range(w) for v in (x % 256, y % 256, x // 256 * 16 + y // 256))
        for y in range(h))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows))
' | convert ppm:- -type TrueColor "BMP3:$WORK/pictures/places.bmp"
WIDER=600 TALLER=500
xdotool windowsize --sync "$MAIN_WIN" $((602 + WIDER)) $((392 + TALLER))
xdotool windowmove --sync "$MAIN_WIN" 0 0
use_main_window "$MAIN_WIN"
load_picture "$WORK/pictures/places.bmp"
key_to "$MAIN_WIN" ctrl+0
sleep 0.3

# The picture place the preview shows, as "x y".
preview_place()
{
    local r g b
    screenshot "$WORK/preview.rgb"
    read -r r g b <<<"$(client_pixel "$WORK/preview.rgb" $((478 + WIDER)) 84)"
    echo $(((b >> 4) * 256 + r)) $(((b & 15) * 256 + g))
}

for spot in "700 350" "700 600"; do
    read -r sx sy <<<"$spot"
    key_to "$MAIN_WIN" ctrl+0
    sleep 0.2
    pointer_at $((sx - 1)) "$sy"
    pointer_at "$sx" "$sy"
    sleep 0.2
    read -r x0 y0 <<<"$(preview_place)"
    log "from fit, pointer at $sx,$sy: picture point $x0,$y0"
    ((x0 < 1600 && y0 < 1200)) || die "the preview shows no place of the picture: $x0,$y0"
    for step in 1 2 3 4; do
        ctrl_wheel 4 1
        sleep 0.3
        # The first steps leave the picture lower than the box, which holds the view at its
        # top; from the third on it can scroll both ways, and the point is back under the
        # pointer. Whole scroll positions allow half a screen pixel.
        ((step >= 3)) || continue
        read -r x y <<<"$(preview_place)"
        if ((x < x0 - 1 || x > x0 + 1 || y < y0 - 1 || y > y0 + 1)); then
            expect_eq "from fit at $sx,$sy, step $step: picture point under the pointer" \
                "$x $y" "$x0 $y0"
        fi
    done
done

click_at 202 15
wait_program_exit 5
finish
