#!/usr/bin/env bash
# The real program on sway (headless) takes its screenshot through the real desktop portal
# and a press picks the background's exact colour. sway refuses to run as root, so the
# session runs as an unprivileged user, in a private /tmp: the wlroots portal writes its
# screenshot to a fixed name there.
# Needs IMGPICKER; exits 77 (skipped) without sway, the portals, pipewire or root.
set -euo pipefail

for tool in sway swaymsg grim pipewire dbus-run-session dbus-update-activation-environment gdbus \
    convert python3 runuser unshare useradd timeout; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed" >&2
        exit 77
    fi
done
for portal in xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk; do
    if [[ ! -x /usr/libexec/$portal ]]; then
        echo "SKIP: $portal is not installed" >&2
        exit 77
    fi
done
if ((EUID != 0)); then
    echo "SKIP: the session user can only be made by root" >&2
    exit 77
fi
: "${IMGPICKER:?IMGPICKER must name the built imgpicker executable}"

# Outside: a private /tmp and a bound run time; inside: the session as the user.
if [[ -z ${SWAY_INSIDE:-} ]]; then
    USER_NAME=imgpicker-sway
    id "$USER_NAME" >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$USER_NAME"
    export SWAY_INSIDE=1 SWAY_USER=$USER_NAME
    # shellcheck disable=SC2016  # $0 is expanded by the inner shell
    exec timeout -k 5 "${WAYLAND_TIME_LIMIT:-60}" unshare --mount --propagation private \
        bash -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp && exec bash "$0"' "$0"
fi

WORK=$(mktemp -d /tmp/imgpicker-sway.XXXXXX)
cp "$IMGPICKER" "$WORK/imgpicker"
cp "$(dirname "$0")/screen_pick_session.sh" "$WORK/session.sh"
cp "$(dirname "$0")/virtual_pointer.py" "$WORK/virtual_pointer.py"
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cat >"$WORK/sway.conf" <<'CONF'
output * bg #2a7f5c solid_color
output * resolution 1280x800
default_border none
default_floating_border none
for_window [title="^Korvalin Tintora Picker"] floating enable, move position 0 0
CONF
chown -R "$SWAY_USER" "$WORK"
chmod 755 "$WORK"

status=0
runuser -u "$SWAY_USER" -- env -i PATH=/usr/bin:/bin WORK="$WORK" HOME="$WORK/home" \
    XDG_RUNTIME_DIR="$WORK/runtime" LC_ALL=C.UTF-8 \
    dbus-run-session -- bash "$WORK/session.sh" || status=$?
if ((status != 0)); then
    for log in sway pipewire program; do
        [[ -f $WORK/$log.log ]] && { echo "--- $log output ---"; tail -n 40 "$WORK/$log.log"; } >&2
    done
    # The private /tmp goes with this process: what a failure left is copied out.
    if [[ ${WAYLAND_KEEP:-} == 1 ]]; then
        kept=$(mktemp -d "${WAYLAND_KEEP_DIR:-/var/tmp}/imgpicker-sway.XXXXXX")
        cp -r "$WORK/." "$kept/"
        echo "work folder kept: $kept" >&2
    fi
fi
exit "$status"
