#!/usr/bin/env bash
# tests/package/install-check.sh DEB: installs the package with apt (without the
# recommended packages, as minimal systems do), starts the installed
# program under a private X server and closes it, removes the package again and checks
# that nothing of it is left behind. Changes the machine: run by scripts/test (CI), as
# root or through sudo.
set -euo pipefail
deb=$(realpath "${1:?which .deb?}")

# The program under test is the installed one; the picture tool of the X11 helpers is
# not needed here.
export IMGPICKER=/usr/bin/imgpicker IMGPICKER_DECODE=/bin/true
export X11_TIME_LIMIT=${X11_TIME_LIMIT:-300}
. "$(dirname "$0")/../x11/lib.sh"

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
apt() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }

if [[ -e /usr/bin/imgpicker ]] && ! dpkg-query -S /usr/bin/imgpicker >/dev/null 2>&1; then
    die "/usr/bin/imgpicker exists and belongs to no package; not overwriting it"
fi

installed=0
remove_package()
{
    ((installed)) || return 0
    installed=0
    apt remove imgpicker >"$WORK/apt-remove.log" 2>&1
}
trap 'status=$?; remove_package || true; (exit $status); cleanup' EXIT

# What the German window needs must come as dependencies, not as recommendations.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-liberation2 qt6-translations-l10n; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || die "$needed is not a dependency: $depends"
done

apt install --no-install-recommends "$deb" >"$WORK/apt-install.log" 2>&1 || {
    cat "$WORK/apt-install.log" >&2
    die "apt-get install $deb failed"
}
installed=1
mapfile -t files < <(dpkg -L imgpicker | while read -r path; do [[ -f $path ]] && echo "$path"; done)
((${#files[@]} > 0)) || die "the package installed no files"

expect_eq "version" "$(/usr/bin/imgpicker --version)" "imgpicker 1.0.3"
for path in /usr/share/applications/org.imgpicker.ImgPicker.desktop \
    /usr/share/metainfo/org.imgpicker.ImgPicker.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/org.imgpicker.ImgPicker.png \
    /usr/share/man/man1/imgpicker.1.gz /usr/share/man/de/man1/imgpicker.1.gz \
    /usr/libexec/imgpicker/imgpicker-decoder \
    /usr/share/doc/imgpicker/copyright; do
    [[ -f $path ]] || die "not installed: $path"
done

for needed in fonts-liberation2 qt6-translations-l10n; do
    expect_eq "$needed after the install" \
        "$(dpkg-query -W -f='${db:Status-Status}' "$needed" 2>/dev/null || echo not-installed)" \
        installed
done
[[ -f /usr/share/qt6/translations/qtbase_de.qm ]] || die "Qt's German texts are missing"

start_xvfb
start_program /usr/bin/imgpicker
main=$(wait_window "Korvalin Tintora Picker Version 1.0.3" 20)
window_geometry "$main"
expect_eq "client size" "${WIN_W}x${WIN_H}" "602x392"
use_main_window "$main"
click_at 202 15 # "Beenden"
wait_program_exit 10
expect_eq "exit status" "$PROGRAM_STATUS" 0
# Installed in the system, the program keeps its settings in the user's folder.
[[ -f $XDG_CONFIG_HOME/imgpicker/tintorapicker.ini ]] ||
    die "no settings file in $XDG_CONFIG_HOME/imgpicker"
[[ ! -e /usr/bin/tintorapicker.ini ]] || die "the program wrote its settings into /usr/bin"

remove_package
status=$(dpkg-query -W -f='${db:Status-Status}' imgpicker 2>/dev/null || echo not-installed)
expect_eq "package status after removal" "$status" "not-installed"
for path in "${files[@]}" /usr/share/doc/imgpicker; do
    [[ ! -e $path ]] || die "left behind after removal: $path"
done
finish
