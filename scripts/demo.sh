#!/usr/bin/env bash
# Tries the logger without a device: builds as scripts/run.sh does, starts the device simulator on a virtual serial
# port reached through a link at a fixed path, prints that path and starts the logger. The simulator ends with the
# logger. Arguments go to the simulator (build-release/tools/sim/distance-sim --help lists them).
#   scripts/demo.sh [SIMULATOR OPTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-program.sh

port=/tmp/distance-logger-demo
log=build-release/demo-simulator.log
# A link left by an earlier run that was killed points at a port that no longer exists.
if [[ -L $port ]]; then
    rm "$port"
fi
# Its own output names the pseudo-terminal, whose path changes from run to run; the link is what the user types.
build-release/tools/sim/distance-sim --link "$port" "$@" >/dev/null 2>"$log" &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true; wait "$simulator" 2>/dev/null || true' EXIT
for _ in {1..100}; do
    [[ -L $port ]] && break
    if ! kill -0 "$simulator" 2>/dev/null; then
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
if [[ ! -L $port ]]; then
    echo "demo.sh: the simulator made no port at $port (its messages: $log)" >&2
    exit 1
fi

cat <<TEXT

The simulated device is ready. In the logger, click "Port settings /   Start", type

    $port

into the "Port" field and press OK. Closing the logger ends the simulator.

TEXT
build-release/distance-logger
