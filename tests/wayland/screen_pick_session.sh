#!/usr/bin/env bash
# Run by screen_pick.sh as the session user inside dbus-run-session: sway, pipewire (the
# wlroots portal will not start without it), the program with --screen, then a press.
set -euo pipefail
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
# The portal offers screenshots only when some backend serves its access dialogs: the gtk
# one does that for GNOME, the wlroots one takes the screenshot for sway.
export XDG_CURRENT_DESKTOP=sway:GNOME XDG_SESSION_TYPE=wayland
BACKGROUND='42 127 92'

PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

pipewire >"$WORK/pipewire.log" 2>&1 &
PIDS+=($!)
sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
PIDS+=($!)
for ((i = 0; i < 100; i++)); do
    socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -n1)
    SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n1)
    [[ -n $socket && -n $SWAYSOCK ]] && break
    sleep 0.1
done
[[ -n $socket && -n $SWAYSOCK ]] || fail "sway did not start"
export WAYLAND_DISPLAY=${socket##*/} SWAYSOCK
# The portals are started by the bus on demand and must find the compositor.
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
    SWAYSOCK

# Without an input device the seat offers clients no pointer at all. The device lives as
# long as this shell holds the helper's input open.
# shellcheck disable=SC2034
exec {pointer_in}> >(python3 "$WORK/virtual_pointer.py" >"$WORK/pointer.out" 2>&1)
for ((i = 0; i < 50; i++)); do
    grep -q ready "$WORK/pointer.out" 2>/dev/null && break
    sleep 0.1
done
grep -q ready "$WORK/pointer.out" || fail "no virtual pointer: $(cat "$WORK/pointer.out")"

QT_QPA_PLATFORM=wayland "$WORK/imgpicker" --screen >"$WORK/program.log" 2>&1 &
PIDS+=($!)

# window_rect: "x y" of the program's window on the output, once sway shows it.
window_rect()
{
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if (node.get("name") or "").startswith("Korvalin Tintora Picker") and node.get("visible"):
        r = node["rect"]
        print(r["x"], r["y"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
sys.exit(1)'
}

# screen_pixel X Y: "R G B" of the output there, through the same portal.
screen_pixel()
{
    rm -f /tmp/out.png
    gdbus call --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop \
        --method org.freedesktop.portal.Screenshot.Screenshot "" \
        "{'interactive': <false>}" >/dev/null
    for ((k = 0; k < 50; k++)); do
        [[ -s /tmp/out.png ]] && break
        sleep 0.1
    done
    sleep 0.2
    convert /tmp/out.png -crop "1x1+$1+$2" -depth 8 RGB:- | od -An -tu1 | awk '{ print $1, $2, $3 }'
}

# wait_pixel X Y "R G B" SECONDS: polls until the output shows that colour there.
wait_pixel()
{
    local got='' i
    for ((i = 0; i < $4; i++)); do
        got=$(screen_pixel "$1" "$2")
        [[ $got == "$3" ]] && return 0
        sleep 1
    done
    cp /tmp/out.png "$WORK/failure.png" 2>/dev/null || true
    fail "at $1,$2 the screen shows \"$got\", expected \"$3\""
}

for ((i = 0; i < 100; i++)); do
    place=$(window_rect) && break
    sleep 0.1
done
[[ -n ${place:-} ]] || fail "the program's window did not appear"
read -r wx wy <<<"$place"

# The picture box shows the screenshot: the background where the window itself was.
PRESS_X=$((wx + 120)) PRESS_Y=$((wy + 160))
wait_pixel "$PRESS_X" "$PRESS_Y" "$BACKGROUND" 20
read -r wx wy <<<"$(window_rect)"
swaymsg -q seat - cursor set "$PRESS_X" "$PRESS_Y"
swaymsg -q seat - cursor press button1
swaymsg -q seat - cursor release button1
# Slot 1's face, 51x51 at client (363, 153).
wait_pixel $((wx + 388)) $((wy + 178)) "$BACKGROUND" 10
echo PASS
