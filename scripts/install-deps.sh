#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging Quorvane need, and the one
# locale with a decimal comma the tests run under. Idempotent: does nothing when all is there.
#
# Usage: scripts/install-deps.sh [ARCH...]
# Each ARCH other than this machine's own (arm64, armhf) also installs what a cross build for it
# needs: the architecture added to dpkg, Debian's cross compilers, the target's libraries beside
# this machine's (multiarch), and qemu-user to run what was built. That upgrades many of this
# machine's packages to the versions of the target's, so it happens only when asked for.
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config clang-format
    qt6-base-dev qt6-serialport-dev libgl-dev libqt6svg6
    libsqlite3-dev sqlite3 libboost1.81-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    direwolf sox iproute2
    chromium chromium-driver python3-selenium
    xvfb xauth x11-utils xdotool
    desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db
    locales
)
# Numbers written under a locale whose decimal separator is a comma must stay "144.8".
test_locale=de_DE.UTF-8

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

host_arch=$(dpkg --print-architecture)
foreign_arches=()
for arch in "$@"; do
    case $arch in
    "$host_arch") ;;
    arm64) foreign_arches+=(arm64) packages+=(crossbuild-essential-arm64) ;;
    armhf) foreign_arches+=(armhf) packages+=(crossbuild-essential-armhf) ;;
    *)
        echo "install-deps.sh: no cross build for '$arch' (arm64 or armhf)" >&2
        exit 2
        ;;
    esac
done
if [ ${#foreign_arches[@]} -gt 0 ]; then
    packages+=(qemu-user)
fi
for arch in "${foreign_arches[@]}"; do
    # The target's side of what the programs link, and the OpenGL headers that Qt's Gui asks for.
    packages+=("qt6-base-dev:$arch" "qt6-serialport-dev:$arch" "libsqlite3-dev:$arch"
        "libgl-dev:$arch")
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    for arch in "${foreign_arches[@]}"; do
        if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            echo "Adding the architecture $arch"
            $sudo dpkg --add-architecture "$arch"
        fi
    done
    echo "Installing: ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "Making the locale $test_locale"
    $sudo localedef -i de_DE -f UTF-8 "$test_locale"
fi
