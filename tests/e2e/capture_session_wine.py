#!/usr/bin/env python3
"""distance-capture.exe under Wine, recording the device simulator on a COM port.

The simulator streams frames through a pseudo-terminal, which the Wine prefix maps to a COM port (a comN link in its
dosdevices folder, COM5 or the next free number). distance-capture.exe records a fixed number of frames into two parts
and ends by itself; both parts must be complete measurement files whose rows are consecutive frames the simulator
sent, in order.

Exit status: 0 passed, 1 failed.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
import desktop_driver as dd  # noqa: E402
from record_and_save_wine import ComPorts, windows_path  # noqa: E402

FRAMES = 600
PART_ROWS = 400
BUDGET_S = 120
# The simulator sends this many frames beyond those recorded, 0.1 s of them: at most so many of the first may reach
# the port while it is set up. And Wine's serial emulation now and then keeps the last bytes of a line that falls
# silent inside a read it never completes (seen: the system's queue and the port's buffer empty, the last frame
# missing) until more bytes arrive: the frames after the last one recorded bring it.
EXTRA_FRAMES = 20


def rows_of(path):
    with open(path, "rb") as part:
        content = part.read()
    lines = content.split(b"\r\n")
    if not content.endswith(b"\r\n") or not lines[0].startswith(b"Start time:") or not lines[1].startswith(b"End time:"):
        raise dd.Failure(f"{path} is no complete measurement file")
    rows = []
    for number, line in enumerate(lines[3:-1], start=1):
        match = re.fullmatch(rb"(\d+); (-?\d+);(-?\d+)", line)
        if not match or int(match.group(1)) != number:
            raise dd.Failure(f"{path} row {number} reads {line!r}")
        rows.append((int(match.group(2)), int(match.group(3))))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--capture", required=True, help="distance-capture.exe")
    parser.add_argument("--sim", required=True, help="distance-sim of a Linux build")
    parser.add_argument("--wine-run", required=True, help="the wine-run of the Windows build")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="capture-wine-", dir=os.getcwd())
    ports = ComPorts()
    sim = None
    try:
        sim, device = dd.start_simulator(args.sim, ["--rate", "200", "--baud", "115200", "--count",
                                                    str(FRAMES + EXTRA_FRAMES), "--log",
                                                    os.path.join(work, "sim.log")], work)
        port = ports.map(device)
        result = subprocess.run([args.wine_run, args.capture, "--port", port, "--flow", "None", "--count",
                                 str(FRAMES), "--split-rows", str(PART_ROWS), "--out",
                                 windows_path(os.path.join(work, "part-%n.csv"))],
                                capture_output=True, text=True, timeout=BUDGET_S)
        if result.returncode != 0:
            raise dd.Failure(f"distance-capture.exe ended with exit status {result.returncode}: {result.stderr}")
        parts = sorted(glob.glob(os.path.join(work, "part-*.csv")))
        sizes = [len(rows_of(part)) for part in parts]
        if sizes != [PART_ROWS, FRAMES - PART_ROWS]:
            raise dd.Failure(f"the parts hold {sizes} rows")
        rows = [row for part in parts for row in rows_of(part)]
        # The log is whole once the simulator has ended; it waits for a reader of the frames the capture left.
        dd.stop(sim)
        with open(os.path.join(work, "sim.log"), "rb") as log:
            sent = [(int(m.group(2)), int(m.group(1)))
                    for m in re.finditer(rb"^YY(\d+)T(\d+)E$", log.read(), re.MULTILINE)]
        # Frames that reach the port while it is being set up are cleared with its settings, as on any open: the
        # recording is the frames that follow, every one of them.
        first = sent.index(rows[0]) if rows and rows[0] in sent else -1
        if first < 0 or first > EXTRA_FRAMES or rows != sent[first:first + len(rows)]:
            raise dd.Failure("the rows are not consecutive frames the simulator sent, in order")
        print(f"passed: {len(rows)} frames in {len(parts)} parts, after {first} sent while the port was set up")
        return 0
    except (dd.Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}\nevidence kept in {work}", file=sys.stderr)
        return 1
    finally:
        dd.stop(sim)
        ports.remove()


if __name__ == "__main__":
    sys.exit(main())
