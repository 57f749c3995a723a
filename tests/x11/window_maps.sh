#!/usr/bin/env bash
# The real program maps its main window at the designed client size and "Beenden" ends it.
. "$(dirname "$0")/lib.sh"

start_xvfb
start_program "$(install_program "$WORK/installed")"

main=$(wait_window "Korvalin Tintora Picker Version $IMGPICKER_VERSION")
window_geometry "$main"
expect_eq "client size" "${WIN_W}x${WIN_H}" "602x392"
expect_eq "map state" "$(xwininfo -id "$main" | awk '/Map State:/ { print $3 }')" "IsViewable"
use_main_window "$main"

# The last toolbar button, "Beenden".
click_at 202 15
wait_program_exit 5
expect_eq "exit status" "$PROGRAM_STATUS" 0
finish
