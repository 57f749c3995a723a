#!/usr/bin/env bash
# The real program on a Wayland compositor (weston, headless, software rendering):
# started with a picture named on its command line, its window must show the toolbar
# and the picture. The picture's name starts with a dash, so "--" must reach the program.
# Needs IMGPICKER; exits 77 (skipped) without weston, its screenshooter or ImageMagick.
set -euo pipefail

for tool in weston weston-screenshooter convert compare perl timeout; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed" >&2
        exit 77
    fi
done
if [[ -z ${WAYLAND_BOUNDED:-} ]]; then
    export WAYLAND_BOUNDED=1
    exec timeout -k 5 "${WAYLAND_TIME_LIMIT:-60}" bash "$0" "$@"
fi
: "${IMGPICKER:?IMGPICKER must name the built imgpicker executable}"
icons=$(cd "$(dirname "$0")/../../resources/icons" && pwd)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/imgpicker-wayland.XXXXXX")
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY QT_QPA_PLATFORMTHEME
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=imgpicker-$$ LC_ALL=C.UTF-8

PIDS=()
cleanup()
{
    local status=$? pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if ((status != 0)); then
        for log in weston program; do
            [[ -f $WORK/$log.log ]] && { echo "--- $log output ---"; cat "$WORK/$log.log"; } >&2
        done
    fi
    if [[ ${WAYLAND_KEEP:-} == 1 ]]; then echo "work folder kept: $WORK" >&2; else rm -rf "$WORK"; fi
    exit "$status"
}
trap cleanup EXIT
die() { echo "FAIL: $*" >&2; exit 1; }

# Three stripes of 30x80 in flat colours a desktop never shows by chance.
cd "$WORK"
convert -size 30x80 xc:'#ff00ff' -size 30x80 xc:'#00ffff' -size 30x80 xc:'#ffff00' +append \
    -type TrueColor BMP3:./-x.bmp

# --debug lets the screenshooter in.
weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 --width=1024 \
    --height=768 --socket="$WAYLAND_DISPLAY" >"$WORK/weston.log" 2>&1 &
PIDS+=($!)
for ((i = 0; i < 100; i++)); do
    [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && break
    sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || die "weston did not open its socket"

"$IMGPICKER" -- -x.bmp >"$WORK/program.log" 2>&1 &
PIDS+=($!)

# find_stripes SHOT.rgb: "x y" of the picture's top-left pixel on the screen: a run of
# 30 magenta pixels followed by cyan, starting on a pixel boundary.
find_stripes()
{
    perl -e '
        open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
        my $run = ("\xff\x00\xff" x 30) . "\x00\xff\xff";
        for (my $at = index($d, $run); $at >= 0; $at = index($d, $run, $at + 1)) {
            next if $at % 3;
            my $p = $at / 3;
            print $p % 1024, " ", int($p / 1024), "\n";
            exit 0;
        }
        exit 1' "$1"
}

shot=
for ((i = 0; i < 100; i++)); do
    kill -0 "${PIDS[1]}" 2>/dev/null || die "the program ended early"
    rm -f wayland-screenshot-*.png
    weston-screenshooter >/dev/null 2>&1 || true
    shot=$(ls wayland-screenshot-*.png 2>/dev/null | head -n1 || true)
    if [[ -n $shot ]]; then
        convert "$shot" -depth 8 RGB:shot.rgb
        if where=$(find_stripes shot.rgb); then break; fi
    fi
    where=
    sleep 0.2
done
[[ -n $shot ]] || die "weston-screenshooter made no screenshot"
[[ -n $where ]] || die "the picture does not show on the screen"
read -r px py <<<"$where"
# The whole picture, not just its top row: the bottom row of the third stripe.
bottom=$(convert "$shot" -crop "1x1+$((px + 89))+$((py + 79))" -depth 8 txt:- | tail -n1)
[[ $bottom == *"#FFFF00"* ]] || die "the picture's bottom-right pixel is not yellow: $bottom"

# The toolbar above the picture: the first button's icon ("Grafik laden") and, 187 pixels
# to its right, the last one's ("Beenden"), each drawn over the toolbar's own colour.
background=$(convert "$shot" -crop "1x1+$((px + 260))+$((py - 20))" -depth 8 txt:- |
    tail -n1 | grep -o '#[0-9A-F]\{6\}')
convert "$shot" -crop "240x44+$((px - 10))+$((py - 44))" +repage toolbar.png
icon_at()
{
    convert -size 24x24 "xc:$background" "$icons/$1.png" -composite "icon$1.png"
    # "RMSE (normalised) @ x,y"; compare exits 1 when the images differ at all.
    compare -metric RMSE -subimage-search toolbar.png "icon$1.png" null: 2>&1 |
        awk '{ gsub(/[(),@]/, " "); print $2, $3, $4 }' || true
}
read -r open_error open_x open_y <<<"$(icon_at 3)"
read -r exit_error exit_x exit_y <<<"$(icon_at 1)"
awk -v e="$open_error" 'BEGIN { exit !(e < 0.02) }' ||
    die "no \"Grafik laden\" icon above the picture (error $open_error)"
awk -v e="$exit_error" 'BEGIN { exit !(e < 0.02) }' ||
    die "no \"Beenden\" icon above the picture (error $exit_error)"
[[ $((exit_x - open_x)) == 187 && $exit_y == "$open_y" ]] ||
    die "toolbar icons at $open_x,$open_y and $exit_x,$exit_y"
echo "PASS"
