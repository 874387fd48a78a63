#!/usr/bin/env bash
# Installs what is missing and builds the program and the device simulator in Release into build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release --target distance-logger distance-sim
