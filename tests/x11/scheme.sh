#!/usr/bin/env bash
# A scheme leaves as a GIMP palette and a palette file, a pick is taken back with Ctrl+Z,
# and the palette file chosen in the picture dialog brings the scheme back on screen.
. "$(dirname "$0")/lib.sh"

point_at() { pointer_to $((PIC_X + $1)) $((PIC_Y + $2)); }

# wait_file PATH: until it exists; fails after five seconds.
wait_file()
{
    local i
    for ((i = 0; i < 50; i++)); do
        [[ -s $1 ]] && return 0
        sleep 0.1
    done
    die "$1 was not written"
}

# save_as NAME: "Farbschema speichern" with a typed file name.
save_as()
{
    # A pointer already in place would keep xdotool waiting for a move that never comes.
    pointer_to 300 20
    click_at 54 15
    answer_file_dialog "$(wait_other_window "$MAIN_WIN")" "$1"
}

# save_with_entry NAME N: the same, with the file type entry N places below the first
# chosen from the keyboard; the name is typed without a suffix.
save_with_entry()
{
    local dialog i
    click_at 54 15
    dialog=$(wait_other_window "$MAIN_WIN")
    focus_window "$dialog"
    # From the name field, Tab reaches the file type list.
    xdotool key --clearmodifiers Tab
    for ((i = 0; i < $2; i++)); do
        xdotool key --clearmodifiers Down
    done
    xdotool key --clearmodifiers shift+Tab
    answer_file_dialog "$dialog" "$1"
}

# board_text "R G B"...: what slots 1-4 should show, face and frame, one slot a line.
board_text()
{
    local n colour
    for ((n = 1; n <= 4; n++)); do
        if ((n <= $#)); then
            colour=${!n}
            printf '%d: %s / %s\n' "$n" "$colour" "$(darkened "$colour")"
        else
            printf '%d: %s / %s\n' "$n" "$WINDOW" "$WINDOW"
        fi
    done
}

# shown_board SCREENSHOT: what slots 1-4 do show, in the same form.
shown_board()
{
    local n
    for ((n = 1; n <= 4; n++)); do
        printf '%d: %s / %s\n' "$n" "$(slot_pixel "$1" $n face)" "$(slot_pixel "$1" $n frame)"
    done
}

# check_board WHAT "R G B"...: the given slots filled with these colours in order, the
# rest of the first row empty. Polls until the program has repainted.
check_board()
{
    local what=$1 want got i
    shift
    want=$(board_text "$@")
    for ((i = 0; i < 30; i++)); do
        screenshot "$WORK/board.rgb"
        got=$(shown_board "$WORK/board.rgb")
        [[ $got == "$want" ]] && break
        sleep 0.1
    done
    expect_eq "$what" "$got" "$want"
}

start_xvfb
SCHEMES="$WORK/Farbschemata"
mkdir -p "$SCHEMES"
blocks_picture "$WORK/blocks.bmp" '#c81e32' '#1e9664' '#fadc0a' '#0a0b0c'
"$IMGPICKER_DECODE" "$WORK/blocks.bmp" "$WORK/blocks.ppm"
PICKS=("$(decoded_pixel "$WORK/blocks.ppm" 10 10)" "$(decoded_pixel "$WORK/blocks.ppm" 40 10)"
    "$(decoded_pixel "$WORK/blocks.ppm" 70 10)")

start_program "$(install_program "$WORK/installed")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version $IMGPICKER_VERSION")"
screenshot "$WORK/start.rgb"
WINDOW=$(client_pixel "$WORK/start.rgb" 354 300)

load_picture "$WORK/blocks.bmp"
measure_picture_origin "${PICKS[0]}"
for x in 10 40 70; do
    point_at "$x" 10
    xdotool click 1
done
check_board "three picks" "${PICKS[@]}"

# The chosen entry picks the format, and its suffix is added to a bare name.
save_with_entry "$SCHEMES/herbst" 1
wait_file "$SCHEMES/herbst.gpl"
save_as "$SCHEMES/herbst.tno"
wait_file "$SCHEMES/herbst.tno"

key_to "$MAIN_WIN" ctrl+z
check_board "after undoing the third pick" "${PICKS[0]}" "${PICKS[1]}"
key_to "$MAIN_WIN" ctrl+y
check_board "after redoing it" "${PICKS[@]}"
key_to "$MAIN_WIN" ctrl+z
check_board "undone again" "${PICKS[0]}" "${PICKS[1]}"

# The palette file opens from the picture dialog and brings the third colour back.
load_picture "$SCHEMES/herbst.tno"
check_board "reopened palette file" "${PICKS[@]}"
# Reopening is one more step: undoing it shows the board from before.
key_to "$MAIN_WIN" ctrl+z
check_board "reopening undone" "${PICKS[0]}" "${PICKS[1]}"

click_at 202 15
wait_program_exit 5

expected_gpl()
{
    local n=1 r g b colour
    printf 'GIMP Palette\nName: herbst\nColumns: 4\n#\n'
    for colour in "${PICKS[@]}"; do
        read -r r g b <<<"$colour"
        printf '%3d %3d %3d\tFarbe %d\n' "$r" "$g" "$b" "$n"
        n=$((n + 1))
    done
}
expect_eq "GIMP palette" "$(cat "$SCHEMES/herbst.gpl")" "$(expected_gpl)"
for n in 1 2 3; do
    expect_eq "Farbe$n" "$(ini_value "$SCHEMES/herbst.tno" Palette "Farbe$n")" \
        "$(tcolor "${PICKS[n - 1]}")"
    expect_eq "FarbeGes$n" "$(ini_value "$SCHEMES/herbst.tno" Palette "FarbeGes$n")" 1
done
expect_eq "FarbeGes4" "$(ini_value "$SCHEMES/herbst.tno" Palette FarbeGes4)" 0
finish
