#!/usr/bin/env python3
"""The session of record_and_save.py with the Windows program, under Wine.

The device simulator streams frames through a pseudo-terminal, which the Wine prefix maps to a COM port (a comN link
in its dosdevices folder). distance-logger.exe is driven only from outside, with key presses and clicks: "COM5" (or
the first free COM number from 5 on) typed into the port settings dialog, record, stop, save through the Windows save
dialog, close the window. Then the saved file is checked against the frames the simulator logged, as on Linux.

It uses the X display and the Wine prefix of its environment (scripts/windows-check.sh sets them up): the programs of
one prefix share one Wine desktop, which lives on one display.

Exit status: 0 passed, 1 failed, 77 skipped (no X tools on this machine).
"""

import argparse
import contextlib
import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
import desktop_driver as dd  # noqa: E402
import record_and_save as linux_session  # noqa: E402

FRAMES_TO_RECORD = linux_session.FRAMES_TO_RECORD
# Wine starts a program in seconds rather than milliseconds.
TOTAL_BUDGET_S = 200.0


def wine_prefix():
    return os.environ.get("WINEPREFIX") or os.path.join(os.path.expanduser("~"), ".wine")


def windows_path(path):
    """The name a Windows program gives a Linux file: Wine maps drive Z: to the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class ComMapping:
    """A COM port of the Wine prefix that leads to the given device, for as long as the session lasts."""

    def __init__(self, device):
        dosdevices = os.path.join(wine_prefix(), "dosdevices")
        number = 5
        while os.path.lexists(os.path.join(dosdevices, f"com{number}")):
            number += 1
        self.name = f"COM{number}"
        self.link = os.path.join(dosdevices, f"com{number}")
        os.symlink(device, self.link)

    def remove(self):
        if os.path.islink(self.link):
            os.remove(self.link)


class WineSession:
    def __init__(self, args):
        self.args = args
        self.desktop = dd.Desktop(TOTAL_BUDGET_S)
        self.work = tempfile.mkdtemp(prefix="e2e-wine-", dir=os.getcwd())
        self.sim_log = os.path.join(self.work, "sim.log")
        self.saved = os.path.join(self.work, "saved", "recording.csv")
        os.mkdir(os.path.dirname(self.saved))
        self.sim = None
        self.logger = None
        self.port = None

    def log_lines(self):
        try:
            with open(self.sim_log, "rb") as log:
                return log.read().count(b"\n")
        except FileNotFoundError:
            return 0

    def start_logger(self):
        with open(os.path.join(self.work, "logger.out"), "w") as output:
            return subprocess.Popen([self.args.wine_run, self.args.logger], cwd=self.work,
                                    stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)

    def stop_processes(self):
        dd.stop(self.logger)
        dd.stop(self.sim)
        if self.port is not None:
            self.port.remove()

    def run(self):
        desktop = self.desktop
        self.sim, device = dd.start_simulator(self.args.sim, ["--rate", "200", "--log", self.sim_log], self.work)
        self.port = ComMapping(device)
        started = datetime.datetime.now()
        self.logger = desktop.watched = self.start_logger()
        main = desktop.window("Form1", timeout=60)

        desktop.connect_port(main, self.port.name)
        desktop.wait_for(f"{FRAMES_TO_RECORD} frames from the simulator (open windows: {desktop.window_names()})",
                         lambda: self.log_lines() >= FRAMES_TO_RECORD)
        desktop.click(main, dd.TOGGLE_BUTTON)  # Stop

        saving = datetime.datetime.now()
        self.save_as(main)
        saved = datetime.datetime.now()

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
        linux_session.check_file(content, sent, started, (saving, saved))
        rows = content.count(b"\r\n") - 3
        print(f"passed: {rows} rows saved from {len(sent)} frames sent through {self.port.name}")

    def save_as(self, main):
        """The Windows save dialog, whose file name field has the focus, takes a full Windows path."""
        desktop = self.desktop
        desktop.click(main, dd.SAVE_BUTTON)
        dialog = desktop.window("Save file as")
        desktop.focus(dialog, "Save file as")
        desktop.key("ctrl+a")
        desktop.type_text(windows_path(self.saved))
        desktop.key("Return")
        desktop.wait_gone(dialog, "Save file as")
        desktop.wait_for(f"the file {self.saved}", lambda: os.path.exists(self.saved))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--logger", required=True, help="distance-logger.exe")
    parser.add_argument("--sim", required=True, help="distance-sim of a Linux build")
    parser.add_argument("--wine-run", required=True, help="the wine-run of the Windows build")
    args = parser.parse_args()

    missing = dd.missing_tools()
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        return 77

    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    session = WineSession(args)
    try:
        with contextlib.nullcontext() if os.environ.get("DISPLAY") else dd.virtual_screen():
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
