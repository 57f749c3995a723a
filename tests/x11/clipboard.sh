#!/usr/bin/env bash
# Ctrl+V while the clipboard belongs to a program that never answers: the window waits
# for one platform timeout at most, then takes the next click.
. "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || { log "SKIP: python3 is not installed"; exit 77; }

start_xvfb
start_program "$(install_program "$WORK/installed")"
use_main_window "$(wait_window "Korvalin Tintora Picker Version 1.0.3")"

python3 "$(dirname "$0")/silent_clipboard_owner.py" >"$WORK/owner.log" 2>&1 &
STARTED_PIDS+=($!)
for ((i = 0; i < 50; i++)); do
    grep -qx ready "$WORK/owner.log" 2>/dev/null && break
    sleep 0.1
done
grep -qx ready "$WORK/owner.log" || die "the silent owner did not take the clipboard"

key_to "$MAIN_WIN" ctrl+v
# "Beenden" waits in the queue behind the paste. One timeout is 5 s; asked once per
# format, the window would stay frozen for minutes.
click_at 202 15
wait_program_exit 20
expect_eq "exit status" "$PROGRAM_STATUS" 0
finish
