#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a Release build with g++, and a build with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer that also runs the frame parser's fuzz target. Where the
# ready-made Qt for MinGW lies beside the repository, the Windows check follows (scripts/windows-check.sh): building
# that Qt from source would take longer than the rest together.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release
(cd build-release && ctest -j2 --output-on-failure)

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DLOGGER_SANITIZE=ON -DLOGGER_FUZZ=ON
cmake --build build-sanitize
(cd build-sanitize && ctest -j2 --output-on-failure)

if [[ -f ../shared/toolchains/qt-6.4.2-mingw64.tar.xz ]]; then
    scripts/windows-check.sh
fi
