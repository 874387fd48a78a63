#!/usr/bin/env python3
"""The session of record_and_save.py with the Windows program, under Wine.

The device simulator streams frames through a pseudo-terminal, which the Wine prefix maps to a COM port (a comN link
in its dosdevices folder, COM5 or the next free number). distance-logger.exe is driven only from outside, with key
presses and clicks: the COM port typed into the port settings dialog, record, stop, save through the Windows save
dialog, close the window. Then the saved file is checked against the frames the simulator logged, as on Linux.

It uses the X display and the Wine prefix of its environment (scripts/windows-check.sh sets them up): the programs of
one prefix share one Wine desktop, which lives on one display.

Exit status: 0 passed, 1 failed, 77 skipped (no X tools on this machine).
"""

import argparse
import contextlib
import os
import shlex
import stat
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import desktop_driver as dd  # noqa: E402
import record_and_save as linux_session  # noqa: E402


def windows_path(path):
    """The name a Windows program gives a Linux file: Wine maps drive Z: to the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class ComPorts:
    """COM ports of the Wine prefix that lead to devices, for as long as the session lasts."""

    def __init__(self):
        self.dosdevices = os.path.join(os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine"), "dosdevices")
        self.links = []

    def map(self, device):
        number = 5
        while os.path.lexists(os.path.join(self.dosdevices, f"com{number}")):
            number += 1
        link = os.path.join(self.dosdevices, f"com{number}")
        os.symlink(device, link)
        self.links.append(link)
        return f"COM{number}"

    def remove(self):
        for link in self.links:
            if os.path.islink(link):
                os.remove(link)
        self.links.clear()


class WineDesktop(dd.Desktop):
    """A desktop whose programs are Windows programs."""

    def __init__(self, budget_s, ports):
        super().__init__(budget_s)
        self.ports = ports

    def type_text(self, text):
        # A Windows program names a Linux file through drive Z:.
        super().type_text(windows_path(text) if os.path.isabs(text) else text)

    def connect_port(self, main_window, device):
        super().connect_port(main_window, self.ports.map(device))


class WineSession(linux_session.Session):
    def __init__(self, args):
        super().__init__(args)
        self.ports = ComPorts()
        self.desktop = WineDesktop(linux_session.TOTAL_BUDGET_S, self.ports)
        # The session starts "the logger" as a program of its own: here one that has Wine run distance-logger.exe.
        launcher = os.path.join(self.work, "distance-logger")
        with open(launcher, "w") as script:
            script.write(f"#!/bin/sh\nexec {shlex.quote(args.wine_run)} {shlex.quote(args.logger)}\n")
        os.chmod(launcher, os.stat(launcher).st_mode | stat.S_IXUSR)
        self.args = argparse.Namespace(**vars(args))
        self.args.logger = launcher

    def stop_processes(self):
        super().stop_processes()
        self.ports.remove()


def unusable_desktop():
    """The exit status of a session under Wine that cannot run here (77 skipped, 1 failed), None if it can."""
    missing = dd.missing_tools()
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        return 77
    if not os.environ.get("DISPLAY"):
        print("FAILED: no X display; the Wine desktop needs the one its prefix runs on", file=sys.stderr)
        return 1
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--logger", required=True, help="distance-logger.exe")
    parser.add_argument("--sim", required=True, help="distance-sim of a Linux build")
    parser.add_argument("--wine-run", required=True, help="the wine-run of the Windows build")
    args = parser.parse_args()

    status = unusable_desktop()
    if status is not None:
        return status

    # Wine's desktop lives on the display its prefix was started on: the session uses that one.
    return linux_session.run_to_verdict(WineSession(args), contextlib.nullcontext())


if __name__ == "__main__":
    sys.exit(main())
