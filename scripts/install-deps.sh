#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop checks need, only those that are missing.
#   scripts/install-deps.sh [windows] [qt-mingw-source]
# windows: what the Windows check adds (scripts/windows-check.sh): the MinGW-w64 cross compiler, Wine and Wine's own
# fonts, NSIS for the setup program. qt-mingw-source: what building Qt for MinGW from source adds
# (scripts/build-qt-mingw.sh).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config dpkg-dev
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins libgl-dev
    fonts-dejavu-core fonts-liberation2
    xvfb xauth xdotool imagemagick python3
)
for group in "$@"; do
    case $group in
    windows) packages+=(mingw-w64 wine64 fonts-wine nsis) ;;
    qt-mingw-source) packages+=(libwine-dev xz-utils) ;;
    *)
        echo "install-deps.sh: unknown group $group" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
