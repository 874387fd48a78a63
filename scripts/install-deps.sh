#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop checks need, only those that are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config dpkg-dev
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins libgl-dev
    fonts-dejavu-core fonts-liberation2
    xvfb xauth xdotool imagemagick python3
)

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
