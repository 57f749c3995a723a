# shellcheck shell=bash
# Installs the Debian packages the project needs, but only those that are missing.
# Sourced by the run and test scripts; pass the package names to need_packages.
need_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg-dev libgl-dev
    qt6-translations-l10n)
# The on-screen benchmark reads the X screen through libxcb.
BUILD_PACKAGES+=(libxcb1-dev)
# Picture formats beyond JPEG and BMP: Qt's plugins, colour management, metafiles.
BUILD_PACKAGES+=(qt6-image-formats-plugins libqt6svg6 liblcms2-dev libwmf-dev)
# The decoder process shuts itself off from the file system with a seccomp filter.
BUILD_PACKAGES+=(libseccomp-dev)
# The window reads the font configuration ahead, on a thread of its own.
BUILD_PACKAGES+=(libfontconfig-dev)
# The toolbar icons are read with libpng, without Qt's search through its image plugins.
BUILD_PACKAGES+=(libpng-dev)

# What building and checking the Debian package needs besides the build itself.
# shellcheck disable=SC2034 # used by the scripts that source this
PACKAGE_PACKAGES=(dpkg-dev file fakeroot lintian)
