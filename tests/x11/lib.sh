# shellcheck shell=bash
# Sourced by the X11 tests: a private X server, the real program under it, and ways to
# poke it with real pointer and key events and to read back what it painted.
#
# Needs IMGPICKER (the built program) and IMGPICKER_DECODE (the decode tool) in the
# environment. X11_KEEP=1 keeps the work folder (screenshots, logs) for a look afterwards.

# shellcheck disable=SC2034  # what is set here is read by the tests that source this file
set -euo pipefail

for tool in Xvfb xdotool xdpyinfo xwininfo import convert cjpeg timeout; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed" >&2
        exit 77
    fi
done

# The whole test is bounded: a dialog that never appears or a program that never exits
# must not hold CI up. timeout signals its whole process group, which includes the X
# server and the program, and the traps below still clean up on that signal.
if [[ -z ${X11_BOUNDED:-} ]]; then
    export X11_BOUNDED=1
    exec timeout -k 5 "${X11_TIME_LIMIT:-90}" bash "$0" "$@"
fi

: "${IMGPICKER:?IMGPICKER must name the built imgpicker executable}"
: "${IMGPICKER_DECODE:?IMGPICKER_DECODE must name the built imgpicker-decode executable}"

# The global CI script asks for offscreen; these tests need the real X11 platform and
# Qt's own widget dialogs, whatever desktop the caller happens to run.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
    KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export QT_QPA_PLATFORMTHEME=
export LC_ALL=C.UTF-8

SCREEN_W=1280
SCREEN_H=1024

WORK=$(mktemp -d "${TMPDIR:-/tmp}/imgpicker-x11.XXXXXX")
# Nothing the program writes may land in the real home or runtime folders.
export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

XVFB_PID=
PROGRAM_PID=
STARTED_PIDS=()
FAILURES=0

log() { printf '%s\n' "$*" >&2; }

die()
{
    log "FAIL: $*"
    # What the screen showed is most of the story when a dialog went astray.
    if [[ -n ${XVFB_PID:-} ]]; then
        import -window root "$WORK/failure.png" 2>/dev/null &&
            log "screen at failure: $WORK/failure.png (kept only with X11_KEEP=1)"
    fi
    exit 1
}

cleanup()
{
    local status=$?
    local pid
    for pid in "${STARTED_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [[ -n $XVFB_PID ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    if ((status != 0)) && [[ -f $WORK/program.log ]]; then
        log "--- program output ---"
        cat "$WORK/program.log" >&2 || true
    fi
    if [[ ${X11_KEEP:-} == 1 ]]; then
        log "work folder kept: $WORK"
    else
        rm -rf "$WORK"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'log "FAIL: stopped by a signal (time limit ${X11_TIME_LIMIT:-90}s?)"; exit 124' TERM INT HUP

start_xvfb()
{
    local n pid tries
    for ((n = 90; n <= 140; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
            >"$WORK/xvfb-$n.log" 2>&1 &
        pid=$!
        for ((tries = 0; tries < 100; tries++)); do
            kill -0 "$pid" 2>/dev/null || break
            # Another test may have taken the same number a moment earlier: only the
            # server whose pid sits in the lock file is ours.
            if xdpyinfo -display ":$n" >/dev/null 2>&1 &&
                [[ $(tr -d ' \n' </tmp/.X$n-lock 2>/dev/null) == "$pid" ]]; then
                XVFB_PID=$pid
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    die "no free X display in :90-:140"
}

# A copy of the program in a folder of its own, so that its settings file beside it is
# fresh and the build folder never gets one. Prints the copy's path.
install_program()
{
    local folder=$1
    mkdir -p "$folder"
    cp "$IMGPICKER" "$folder/imgpicker"
    printf '%s\n' "$folder/imgpicker"
}

# start_program EXE: runs it in the background; its output goes to $WORK/program.log.
start_program()
{
    "$1" >>"$WORK/program.log" 2>&1 &
    PROGRAM_PID=$!
    STARTED_PIDS+=("$PROGRAM_PID")
}

# Waits until the program has exited (status in PROGRAM_STATUS); fails after $1 seconds.
wait_program_exit()
{
    local limit=${1:-5} i
    for ((i = 0; i < limit * 10; i++)); do
        if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            PROGRAM_STATUS=0
            wait "$PROGRAM_PID" || PROGRAM_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    die "the program (pid $PROGRAM_PID) was still running ${limit}s after it was told to close"
}

# find_window TITLE [SECONDS]: prints the id of the program's visible window with exactly
# that title once it is mapped; returns 1 if none shows within the time.
find_window()
{
    local title=$1 tenths i id
    tenths=$(awk -v s="${2:-10}" 'BEGIN { print int(s * 10) }')
    for ((i = 0; i < tenths; i++)); do
        id=$(xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name "^${title}\$" \
            2>/dev/null | head -n1 || true)
        if [[ -n $id ]]; then
            printf '%s\n' "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# wait_window TITLE [SECONDS]: as find_window, but its absence fails the test.
wait_window()
{
    find_window "$@" || die "no window \"$1\" appeared within ${2:-10}s"
}

# wait_other_window ID [SECONDS]: prints the id of a titled window of the program other
# than ID, such as a dialog, whatever language its title is in.
wait_other_window()
{
    local main=$1 limit=${2:-10} i id
    for ((i = 0; i < limit * 10; i++)); do
        for id in $(xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name '.' 2>/dev/null); do
            # Tooltips and completion lists are override-redirect windows, never dialogs.
            if [[ $id != "$main" &&
                $(xwininfo -id "$id" 2>/dev/null) != *"Override Redirect State: yes"* ]]; then
                printf '%s\n' "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    die "no dialog appeared within ${limit}s"
}

# wait_window_gone ID [SECONDS]
wait_window_gone()
{
    local id=$1 limit=${2:-5} i
    for ((i = 0; i < limit * 10; i++)); do
        xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name '.*' 2>/dev/null |
            grep -qx "$id" || return 0
        sleep 0.1
    done
    die "window $id was still shown after ${limit}s"
}

# Sets WIN_X WIN_Y WIN_W WIN_H to the window's place on the screen. Without a window
# manager there is no frame: this is the client area.
window_geometry()
{
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# Main window to which client coordinates below refer.
MAIN_WIN=
use_main_window()
{
    MAIN_WIN=$1
    window_geometry "$MAIN_WIN"
    MAIN_X=$WIN_X MAIN_Y=$WIN_Y
}

# Real pointer events (XTEST) at client coordinates of the main window.
pointer_to() { xdotool mousemove --sync $((MAIN_X + $1)) $((MAIN_Y + $2)); }
click_at()
{
    pointer_to "$1" "$2"
    xdotool click "${3:-1}"
}

focus_window() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

# key_to ID KEY...: focuses the window and sends real key events to it.
key_to()
{
    local id=$1
    shift
    focus_window "$id"
    xdotool key --clearmodifiers "$@"
}

# answer_file_dialog ID PATH: types into the file name field (which has the focus) and
# accepts. A completion list may swallow the first Return, hence the retry.
answer_file_dialog()
{
    local id=$1 path=$2 tries i
    focus_window "$id"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 8 -- "$path"
    for ((tries = 0; tries < 3; tries++)); do
        xdotool key --clearmodifiers Return
        for ((i = 0; i < 20; i++)); do
            xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name '.*' 2>/dev/null |
                grep -qx "$id" || return 0
            sleep 0.1
        done
    done
    die "file dialog $id did not accept \"$path\""
}

# screenshot FILE: the whole screen as raw 8-bit RGB, rows of SCREEN_W pixels.
screenshot()
{
    import -window root -depth 8 "RGB:$1"
}

# pixel FILE X Y: "R G B" of a screen pixel in a screenshot.
pixel()
{
    local offset=$((($3 * SCREEN_W + $2) * 3))
    od -An -tu1 -j "$offset" -N3 "$1" | awk '{ print $1, $2, $3 }'
}

# client_pixel FILE X Y: the same at client coordinates of the main window.
client_pixel() { pixel "$1" $((MAIN_X + $2)) $((MAIN_Y + $3)); }

# Keeps a PNG of a screenshot next to the logs for a look when a test fails.
keep_png() { convert -size "${SCREEN_W}x${SCREEN_H}" -depth 8 "RGB:$1" "$2"; }

# expect_eq WHAT ACTUAL EXPECTED: records a failure without stopping, so one run
# reports every wrong value.
expect_eq()
{
    if [[ $2 == "$3" ]]; then
        return 0
    fi
    log "FAIL: $1: got \"$2\", expected \"$3\""
    FAILURES=$((FAILURES + 1))
}

# wait_client_pixel X Y "R G B" [SECONDS]: polls fresh screenshots until the program has
# repainted; prints the last value seen, which the caller then checks.
wait_client_pixel()
{
    local x=$1 y=$2 want=$3 limit=${4:-3} i got=
    for ((i = 0; i < limit * 10; i++)); do
        screenshot "$WORK/poll.rgb"
        got=$(client_pixel "$WORK/poll.rgb" "$x" "$y")
        [[ $got == "$want" ]] && break
        sleep 0.1
    done
    printf '%s\n' "$got"
}

# The board in client coordinates. A slot's (1-16) face is 51x51 inside its 56x56 frame;
# the frame's colour shows in the two pixels between its 1 px border and the face.
# slot_place N face|frame: sets SLOT_X SLOT_Y to the face's centre or a point of that ring.
slot_place()
{
    local column=$((($1 - 1) % 4)) row=$((($1 - 1) / 4))
    SLOT_Y=$((153 + 60 * row + 25))
    case $2 in
    face) SLOT_X=$((363 + 60 * column + 25)) ;;
    frame) SLOT_X=$((361 + 60 * column)) ;;
    *) die "slot_place: no part $2" ;;
    esac
}

# slot_pixel FILE N face|frame: "R G B" there in a screenshot.
slot_pixel()
{
    slot_place "$2" "$3"
    client_pixel "$1" "$SLOT_X" "$SLOT_Y"
}

# wait_slot_pixel N face|frame "R G B": as wait_client_pixel.
wait_slot_pixel()
{
    slot_place "$1" "$2"
    wait_client_pixel "$SLOT_X" "$SLOT_Y" "$3"
}

click_slot()
{
    slot_place "$1" face
    click_at "$SLOT_X" "$SLOT_Y"
}

# darkened "R G B": the preview frame's colour, each channel losing 15 % truncated.
darkened()
{
    local r g b
    read -r r g b <<<"$1"
    printf '%d %d %d\n' $((r - r * 15 / 100)) $((g - g * 15 / 100)) $((b - b * 15 / 100))
}

# decoded_pixel PNM X Y: "R G B" at a pixel of the decode tool's P6 output.
decoded_pixel()
{
    local file=$1 x=$2 y=$3 magic w h max header
    # The tool writes the header as three lines with single separators.
    { read -r magic; read -r w h; read -r max; } <"$file"
    [[ $magic == P6 && $max == 255 ]] || die "$file is not an 8-bit P6 picture"
    header=$(( ${#magic} + 1 + ${#w} + 1 + ${#h} + 1 + ${#max} + 1 ))
    od -An -tu1 -j $((header + (y * w + x) * 3)) -N3 "$file" | awk '{ print $1, $2, $3 }'
}

# tcolor "R G B": the decimal colour value a palette file stores.
tcolor()
{
    local r g b
    read -r r g b <<<"$1"
    printf '%d\n' $((r + g * 256 + b * 65536))
}

# ini_value FILE SECTION KEY: the value of a key, line ends stripped.
ini_value()
{
    awk -v section="[$2]" -v key="$3" '
        { sub(/\r$/, "") }
        /^\[/ { inside = ($0 == section); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

finish()
{
    if ((FAILURES > 0)); then
        die "$FAILURES check(s) failed"
    fi
    log "PASS"
}

# load_picture PATH: "Grafik laden" through the real open dialog.
load_picture()
{
    click_at 15 15
    answer_file_dialog "$(wait_other_window "$MAIN_WIN")" "$1"
}

# blocks_picture OUT COLOUR...: a picture of 32x32 flat blocks, four to a row, in the
# format OUT's suffix names; the first block is the top-left corner.
blocks_picture()
{
    local out=$1
    shift
    local rows=() row=() colour
    for colour in "$@"; do
        row+=(-size 32x32 "xc:$colour")
        if ((${#row[@]} == 12)); then
            rows+=("(" "${row[@]}" +append ")")
            row=()
        fi
    done
    ((${#row[@]} == 0)) || rows+=("(" "${row[@]}" +append ")")
    case $out in
    *.bmp) convert "${rows[@]}" -append -type TrueColor "BMP3:$out" ;;
    *.jpg) convert "${rows[@]}" -append -depth 8 ppm:- | cjpeg -quality 90 >"$out" ;;
    *) die "no picture format for $out" ;;
    esac
}

# measure_picture_origin "R G B": sets PIC_X PIC_Y to the client coordinates at which the
# picture's top-left pixel (of that colour) shows, inside the picture box's frame. The
# dialog closes before the picture is decoded and painted, so this waits for it.
measure_picture_origin()
{
    local corner=$1 shot=$WORK/origin.rgb k tries
    for ((tries = 0; tries < 30; tries++)); do
        screenshot "$shot"
        PIC_X='' PIC_Y=''
        for ((k = 0; k <= 8; k++)); do
            [[ -z $PIC_X && $(client_pixel "$shot" "$k" 49) == "$corner" ]] && PIC_X=$k
            [[ -z $PIC_Y && $(client_pixel "$shot" 16 $((33 + k))) == "$corner" ]] &&
                PIC_Y=$((33 + k))
        done
        [[ -n $PIC_X && -n $PIC_Y ]] && return 0
        sleep 0.1
    done
    die "the picture's corner ($corner) is not shown in the picture box"
}
