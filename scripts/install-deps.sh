#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging Quorvane need, and the one
# locale with a decimal comma the tests run under. Idempotent: does nothing when all is there.
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config clang-format
    qt6-base-dev qt6-serialport-dev libgl-dev libqt6svg6
    libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    direwolf sox iproute2
    xvfb xauth x11-utils xdotool
    desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db
    locales
)
# Numbers written under a locale whose decimal separator is a comma must stay "144.8".
test_locale=de_DE.UTF-8

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "Making the locale $test_locale"
    $sudo localedef -i de_DE -f UTF-8 "$test_locale"
fi
