#!/usr/bin/env python3
"""A whole session with distance-logger as its user has it, in a real X server.

The device simulator streams frames through a pseudo-terminal. The program is driven only from outside, with key
presses and clicks: open the port through the port settings dialog, record, stop, save through the save dialog and
close the window. Then the saved file is checked against the frames the simulator logged.

Exit status: 0 passed, 1 failed, 77 skipped (no X tools on this machine).
"""

import argparse
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
import desktop_driver as dd  # noqa: E402

HEADER = b"LP       ;      czas w ms        ;      odleglosc"
FRAMES_TO_RECORD = 600  # three seconds of the simulator at 200 frames/s
FEWEST_ROWS = 10  # the 100 ms period over those three seconds gives about 30
TOTAL_BUDGET_S = 150.0


class Session:
    def __init__(self, args):
        self.args = args
        self.desktop = dd.Desktop(TOTAL_BUDGET_S)
        self.work = tempfile.mkdtemp(prefix="e2e-", dir=os.getcwd())
        self.sim_log = os.path.join(self.work, "sim.log")
        self.saved = os.path.join(self.work, "saved", "recording.csv")
        os.mkdir(os.path.dirname(self.saved))
        self.sim = None
        self.logger = None

    def log_lines(self):
        try:
            with open(self.sim_log, "rb") as log:
                return log.read().count(b"\n")
        except FileNotFoundError:
            return 0

    def stop_processes(self):
        if self.logger is not None and self.logger.poll() is None:
            self.logger.kill()
            self.logger.wait()
        dd.stop(self.sim)

    def run(self):
        desktop = self.desktop
        # Bytes paced like a 115200-baud line: the program's reads end anywhere inside a frame.
        simulator_options = ["--rate", "200", "--baud", "115200", "--log", self.sim_log]
        self.sim, device = dd.start_simulator(self.args.sim, simulator_options, self.work)
        started = datetime.datetime.now()
        self.logger = desktop.watched = dd.start_logger(self.args.logger, self.work)
        main = desktop.window("Form1")

        desktop.connect_port(main, device)
        desktop.wait_for(f"{FRAMES_TO_RECORD} frames from the simulator (open windows: {desktop.window_names()})",
                         lambda: self.log_lines() >= FRAMES_TO_RECORD)
        desktop.click(main, dd.TOGGLE_BUTTON)  # Stop

        saving = datetime.datetime.now()
        desktop.save_as(main, self.saved)
        saved = datetime.datetime.now()

        # Everything is saved, so closing must end the program without a question.
        desktop.watched = None
        desktop.request_close(main)
        try:
            status = self.logger.wait(dd.STEP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise dd.Failure(f"the program did not end when its window was closed; open windows: "
                             f"{desktop.window_names()}")
        if status != 0:
            raise dd.Failure(f"the program ended with exit status {status}")
        dd.stop(self.sim)

        with open(self.saved, "rb") as file:
            content = file.read()
        with open(self.sim_log, "rb") as log:
            sent = log.read().splitlines()
        check_file(content, sent, started, (saving, saved))
        rows = content.count(b"\r\n") - 3
        print(f"passed: {rows} rows saved from {len(sent)} frames sent")


def seconds_of_day(t):
    return t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6


def check_clock_line(line, label, earliest, latest):
    match = re.fullmatch(rb"%s:(\d\d):(\d\d):(\d\d):(0|[1-9]\d?)" % label.encode(), line)
    if not match:
        raise dd.Failure(f"line {line!r} is not a {label} line")
    hour, minute, second, hundredths = (int(g) for g in match.groups())
    if hour > 23 or minute > 59 or second > 59:
        raise dd.Failure(f"line {line!r} holds no clock time")
    written = hour * 3600 + minute * 60 + second + hundredths / 100
    # Allow for a run across midnight and for the hundredths being truncated.
    offset = (written - seconds_of_day(earliest) + 43200) % 86400 - 43200
    span = (latest - earliest).total_seconds()
    if not -1.0 <= offset <= span + 1.0:
        raise dd.Failure(f"{label} {line!r} is not between {earliest:%H:%M:%S.%f} and {latest:%H:%M:%S.%f}")


def check_file(content, sent, started, saving):
    if not content.endswith(b"\r\n") or content.count(b"\n") != content.count(b"\r\n"):
        raise dd.Failure("the file's lines do not all end in CR LF")
    lines = content[:-2].split(b"\r\n")
    if len(lines) < 3:
        raise dd.Failure(f"the file has only {len(lines)} lines")
    check_clock_line(lines[0], "Start time", started, saving[0])
    check_clock_line(lines[1], "End time", saving[0], saving[1])
    if lines[2] != HEADER or len(HEADER) != 49:
        raise dd.Failure(f"the header is {lines[2]!r}")

    frames = []
    for frame in sent:
        match = re.fullmatch(rb"YY(\d+)T(\d+)E", frame)
        if not match:
            raise dd.Failure(f"the simulator logged {frame!r}")
        frames.append((int(match.group(2)), int(match.group(1))))

    rows = lines[3:]
    if len(rows) < FEWEST_ROWS:
        raise dd.Failure(f"only {len(rows)} samples were saved")
    next_frame = 0
    for number, row in enumerate(rows, start=1):
        match = re.fullmatch(rb"(\d+); (-?\d+);(-?\d+)", row)
        if not match or int(match.group(1)) != number:
            raise dd.Failure(f"row {number} reads {row!r}")
        sample = (int(match.group(2)), int(match.group(3)))
        # The program keeps at most one frame per tick, the oldest waiting: the rows are some of the frames, in order.
        while next_frame < len(frames) and frames[next_frame] != sample:
            next_frame += 1
        if next_frame == len(frames):
            raise dd.Failure(f"row {number} {row!r} is no frame the simulator sent after the one of row {number - 1}")
        next_frame += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--logger", required=True)
    parser.add_argument("--sim", required=True)
    args = parser.parse_args()

    missing = dd.missing_tools()
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        return 77

    return run_to_verdict(Session(args), dd.virtual_screen())


def run_to_verdict(session, screen):
    """Runs `session` on `screen` (a context that provides the X display) and returns the test's exit status; on a
    failure the evidence stays in the session's work folder, with a screenshot."""
    # A test driver that gives up sends SIGTERM: the processes started here still get stopped.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    try:
        with screen:
            try:
                session.run()
            except dd.Failure:
                session.desktop.screenshot(os.path.join(session.work, "screen.png"))
                raise
            finally:
                session.stop_processes()
    except dd.Failure as failure:
        print(f"FAILED: {failure}\nevidence kept in {session.work}", file=sys.stderr)
        return 1
    shutil.rmtree(session.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
