#!/usr/bin/env bash
# Ctrl+I opens "Farbinfo" as a top-level window of its own and leaves the main window as
# it was; the place the window was given comes back at the next start.
. "$(dirname "$0")/lib.sh"

# place ID: "X,Y WxH" of a window.
place()
{
    window_geometry "$1"
    printf '%s\n' "$WIN_X,$WIN_Y ${WIN_W}x$WIN_H"
}

# wait_place ID "X,Y WxH": until the window is there; prints the last place seen.
wait_place()
{
    local i got=
    for ((i = 0; i < 30; i++)); do
        got=$(place "$1")
        [[ $got == "$2" ]] && break
        sleep 0.1
    done
    printf '%s\n' "$got"
}

start_xvfb
INSTALLED=$WORK/installed
program=$(install_program "$INSTALLED")
start_program "$program"
main=$(wait_window "Korvalin Tintora Picker Version 1.0.3")
use_main_window "$main"
before=$(place "$main")

key_to "$main" ctrl+i
info=$(wait_window "Farbinfo")
xwininfo -id "$info" -tree | grep -q 'Parent window id:.*(the root window)' ||
    die "Farbinfo is not a top-level window"
expect_eq "main window after Ctrl+I" "$(place "$main")" "$before"

xdotool windowsize "$info" 640 300
xdotool windowmove "$info" 300 500
expect_eq "Farbinfo moved" "$(wait_place "$info" "300,500 640x300")" "300,500 640x300"

# "Beenden", the last toolbar button.
click_at 202 15
wait_program_exit 5
SETTINGS=$INSTALLED/tintorapicker.ini
expect_eq "kept place" "$(ini_value "$SETTINGS" Farbinfo Links),$(ini_value "$SETTINGS" Farbinfo Oben) \
$(ini_value "$SETTINGS" Farbinfo Breite)x$(ini_value "$SETTINGS" Farbinfo Hoehe)" "300,500 640x300"

start_program "$program"
main=$(wait_window "Korvalin Tintora Picker Version 1.0.3")
use_main_window "$main"
key_to "$main" ctrl+i
info=$(wait_window "Farbinfo")
expect_eq "Farbinfo at the next start" "$(wait_place "$info" "300,500 640x300")" "300,500 640x300"
finish
