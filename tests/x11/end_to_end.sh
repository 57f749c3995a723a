#!/usr/bin/env bash
# A whole session through the real dialogs, pointer and keys, then a second start that
# must remember the folders and the editor.
. "$(dirname "$0")/lib.sh"

TITLE="Korvalin Tintora Picker Version $IMGPICKER_VERSION"
EMPTY=-16777201
point_at() { pointer_to $((PIC_X + $1)) $((PIC_Y + $2)); }

# wait_file PATH [LINES]: until the file exists with at least that many lines; returns 1
# after five seconds without.
wait_file()
{
    local i
    for ((i = 0; i < 50; i++)); do
        [[ -f $1 && $(wc -l <"$1") -ge ${2:-1} ]] && return 0
        sleep 0.1
    done
    return 1
}

# The palette file as the program must write it, line ends included; EXPECTED_COLOURS holds
# one colour value per filled slot, in slot order.
expected_palette()
{
    local n
    printf '[Palette]\r\n'
    for ((n = 1; n <= 16; n++)); do
        if ((n <= ${#EXPECTED_COLOURS[@]})); then
            printf 'Farbe%d=%s\r\nFarbeGes%d=1\r\n' "$n" "${EXPECTED_COLOURS[n - 1]}" "$n"
        else
            printf 'Farbe%d=%s\r\nFarbeGes%d=0\r\n' "$n" "$EMPTY" "$n"
        fi
    done
}

# check_palette WHAT FILE: the file's 32 keys, their order and the CR LF line ends.
check_palette()
{
    [[ -f $2 ]] || die "$1: $2 was not written"
    expected_palette >"$WORK/expected.tno"
    # Blank lines are no key; anything else must match line for line.
    if ! diff <(grep -v $'^\r\\?$' "$2" | od -c) <(od -c "$WORK/expected.tno") >"$WORK/diff" 2>&1
    then
        log "$1: $2 differs from the expected palette:"
        diff <(grep -v $'^\r\\?$' "$2" | cat -A) <(cat -A "$WORK/expected.tno") >&2 || true
        FAILURES=$((FAILURES + 1))
    fi
}

start_xvfb

INSTALLED="$WORK/installed"
PICTURES="$WORK/Bilder"
SCHEMES="$WORK/Farbschemata"
EDITOR="$WORK/editor/fake-tintora"
CALLS="$WORK/editor/calls"
export temp="$WORK/temp folder"
mkdir -p "$PICTURES" "$SCHEMES" "$temp" "$(dirname "$EDITOR")"

cat >"$EDITOR" <<SCRIPT
#!/bin/bash
# Stands in for the colour-scheme editor: records how it was started.
{ echo "\$#"; for a in "\$@"; do echo "\$a"; done; } >>"$CALLS"
SCRIPT
chmod +x "$EDITOR"

blocks_picture "$PICTURES/scene.jpg" '#303030' '#e02050' '#20b0d0' '#f0d020' \
    '#6040a0' '#50c060' '#a06030' '#fafafa'
blocks_picture "$PICTURES/second.jpg" '#102030' '#c0c0c0' '#804020' '#2040f0'
"$IMGPICKER_DECODE" "$PICTURES/scene.jpg" "$WORK/scene.ppm"
"$IMGPICKER_DECODE" "$PICTURES/second.jpg" "$WORK/second.ppm"
PICK1=$(decoded_pixel "$WORK/scene.ppm" 45 15)
PICK2=$(decoded_pixel "$WORK/scene.ppm" 80 48)
PICK3=$(decoded_pixel "$WORK/scene.ppm" 110 20)

# --- first session: no settings file yet ---
start_program "$(install_program "$INSTALLED")"
use_main_window "$(wait_window "$TITLE")"
[[ ! -e $INSTALLED/tintorapicker.ini ]] || die "a settings file existed before the first close"

load_picture "$PICTURES/scene.jpg"
measure_picture_origin "$(decoded_pixel "$WORK/scene.ppm" 0 0)"
for place in "10 10" "45 15" "80 48" "110 20"; do
    read -r x y <<<"$place"
    point_at "$x" "$y"
    case $place in
    "10 10") ;;
    *) xdotool click 1 ;;
    esac
done
expect_eq "third pick shown" "$(wait_slot_pixel 3 face "$PICK3")" "$PICK3"
expect_eq "second pick shown" "$(wait_slot_pixel 2 face "$PICK2")" "$PICK2"

# Select slot 2, delete it after the confirmation, close the gap.
click_slot 2
key_to "$MAIN_WIN" Delete
confirm=$(wait_window "Bestätigung")
key_to "$confirm" Return
wait_window_gone "$confirm"
# One Delete asks once. Should the question come back, it is declined so that the rest of
# the session still runs and reports.
if again=$(find_window "Bestätigung" 1); then
    expect_eq "questions asked for one Delete" 2 1
    key_to "$again" Escape
    wait_window_gone "$again"
fi
click_at 132 15

# Save without a suffix: the dialog adds ".tno".
click_at 54 15
answer_file_dialog "$(wait_other_window "$MAIN_WIN")" "$SCHEMES/mine"
wait_file "$SCHEMES/mine.tno" || die "saving without a suffix did not write mine.tno"

# The first hand-off asks for the editor.
click_at 93 15
notice=$(wait_window "Tintora Picker")
key_to "$notice" Return
wait_window_gone "$notice"
answer_file_dialog "$(wait_other_window "$MAIN_WIN")" "$EDITOR"
wait_file "$CALLS" 2 || die "the editor chosen in the dialog was not started"

sleep 0.3
screenshot "$WORK/board.rgb"
click_at 202 15
wait_program_exit 5

EXPECTED_COLOURS=("$(tcolor "$PICK1")" "$(tcolor "$PICK3")")
check_palette "saved palette" "$SCHEMES/mine.tno"
check_palette "handed-over palette" "$temp/farbschema.tno"
expect_eq "editor arguments" "$(cat "$CALLS")" "1
$temp/farbschema.tno"

SETTINGS="$INSTALLED/tintorapicker.ini"
[[ -f $SETTINGS ]] || die "no settings file beside the installed program"
expect_eq "TNO" "$(ini_value "$SETTINGS" Data TNO)" "$EDITOR"
expect_eq "OPfad" "$(ini_value "$SETTINGS" Data OPfad)" "$PICTURES"
expect_eq "SPfad" "$(ini_value "$SETTINGS" Data SPfad)" "$SCHEMES"

# The board as it was before closing: slots 1 and 2 hold picks 1 and 3, the rest are
# covered in the window's colour, which also shows between the picture box and the board.
window=$(client_pixel "$WORK/board.rgb" 354 300)
n=1
for colour in "$PICK1" "$PICK3"; do
    expect_eq "slot $n face" "$(slot_pixel "$WORK/board.rgb" $n face)" "$colour"
    expect_eq "slot $n frame" "$(slot_pixel "$WORK/board.rgb" $n frame)" \
        "$(darkened "$colour")"
    n=$((n + 1))
done
for ((n = 3; n <= 16; n++)); do
    expect_eq "empty slot $n face" "$(slot_pixel "$WORK/board.rgb" $n face)" "$window"
    expect_eq "empty slot $n frame" "$(slot_pixel "$WORK/board.rgb" $n frame)" "$window"
done

# --- second session: the remembered folders and editor are used ---
start_program "$INSTALLED/imgpicker"
use_main_window "$(wait_window "$TITLE")"

# A bare name can only be found in the remembered picture folder.
load_picture "second.jpg"
if find_window "Tintora Picker" 0.5 >/dev/null; then
    die "second.jpg was not found: the open dialog did not start in OPfad"
fi
measure_picture_origin "$(decoded_pixel "$WORK/second.ppm" 0 0)"
want=$(decoded_pixel "$WORK/second.ppm" 100 20)
point_at 100 20
xdotool click 1
expect_eq "pick from second.jpg" "$(wait_slot_pixel 1 face "$want")" "$want"

click_at 54 15
answer_file_dialog "$(wait_other_window "$MAIN_WIN")" "again"
wait_file "$SCHEMES/again.tno" || die "a bare name in the save dialog did not land in SPfad"

# Known editor: no question, the editor starts straight away.
click_at 93 15
if ! wait_file "$CALLS" 4; then
    if find_window "Tintora Picker" 0.5 >/dev/null; then
        die "the second start asked for the editor again instead of using TNO"
    fi
    die "the second start did not start the remembered editor"
fi
expect_eq "editor arguments, second start" "$(tail -n 2 "$CALLS")" "1
$temp/farbschema.tno"
expect_eq "dialogs shown by the second hand-off" \
    "$(xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name . | grep -vcx "$MAIN_WIN")" 0

click_at 202 15
wait_program_exit 5
expect_eq "TNO after second start" "$(ini_value "$SETTINGS" Data TNO)" "$EDITOR"
finish
