#!/usr/bin/env python3
"""A whole session with distance-logger as its user has it, in a real X server.

The device simulator streams frames through a pseudo-terminal. The program is driven only from outside, with key
presses and clicks: open the port through the port settings dialog, record, stop, save through the save dialog and
close the window. Then the saved file is checked against the frames the simulator logged.

Exit status: 0 passed, 1 failed, 77 skipped (no X tools on this machine).
"""

import argparse
import ctypes
import ctypes.util
import datetime
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Positions and sizes in the main window's client area (below its menu bar), at 96 dpi.
CLIENT_WIDTH, CLIENT_HEIGHT = 1221, 465
PORT_BUTTON = (32, 8, 265, 48)
TOGGLE_BUTTON = (325, 5, 208, 112)
SAVE_BUTTON = (888, 16, 216, 101)

HEADER = b"LP       ;      czas w ms        ;      odleglosc"
FRAMES_TO_RECORD = 600  # three seconds of the simulator at 200 frames/s
FEWEST_ROWS = 10  # the 100 ms period over those three seconds gives about 30

TOTAL_BUDGET_S = 150.0
STEP_TIMEOUT_S = 30.0


class Failure(Exception):
    pass


class Session:
    def __init__(self, args):
        self.args = args
        self.deadline = time.monotonic() + TOTAL_BUDGET_S
        self.work = tempfile.mkdtemp(prefix="e2e-", dir=os.getcwd())
        self.sim_log = os.path.join(self.work, "sim.log")
        self.saved = os.path.join(self.work, "saved", "recording.csv")
        os.mkdir(os.path.dirname(self.saved))
        self.sim = None
        self.logger = None

    # --- waiting -----------------------------------------------------------------------------------------------

    def wait_for(self, what, probe, timeout=STEP_TIMEOUT_S):
        """Polls probe() until it gives a true value, which is returned."""
        limit = min(time.monotonic() + timeout, self.deadline)
        while True:
            value = probe()
            if value:
                return value
            if self.logger is not None and self.logger.poll() is not None:
                raise Failure(f"distance-logger ended (exit status {self.logger.returncode}) while waiting for {what}")
            if time.monotonic() >= limit:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.05)

    # --- X -----------------------------------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                                timeout=max(1.0, self.deadline - time.monotonic()))
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result

    def visible_windows(self, name=".+"):
        result = self.xdotool("search", "--onlyvisible", "--name", name, check=False)
        return [int(w) for w in result.stdout.split()]

    def window_names(self):
        return [self.xdotool("getwindowname", str(w), check=False).stdout.strip() for w in self.visible_windows()]

    def window(self, name):
        found = self.wait_for(f'the window "{name}"', lambda: self.visible_windows(f"^{re.escape(name)}$"))
        if len(found) != 1:
            raise Failure(f'{len(found)} windows named "{name}" are open')
        return found[0]

    def wait_gone(self, window, name):
        self.wait_for(f'the window "{name}" to close', lambda: window not in self.visible_windows())

    def focus(self, window, name):
        """Keys go to the focused window; there is no window manager to give a new dialog the focus."""
        focused = lambda: self.xdotool("getwindowfocus", check=False).stdout.strip() == str(window)
        if not focused():
            self.xdotool("windowfocus", str(window), check=False)
        self.wait_for(f'the keyboard focus on "{name}"', focused)

    def click(self, window, rect):
        """Clicks the middle of a control given by its place in the main window's client area."""
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell", str(window)).stdout.split())
        scale = int(geometry["WIDTH"]) / CLIENT_WIDTH
        menu_bar = int(geometry["HEIGHT"]) - round(CLIENT_HEIGHT * scale)
        left, top, width, height = rect
        x = round((left + width / 2) * scale)
        y = menu_bar + round((top + height / 2) * scale)
        self.xdotool("mousemove", "--window", str(window), "--sync", str(x), str(y))
        self.xdotool("click", "1")

    def type_text(self, text):
        self.xdotool("type", "--delay", "10", text)

    def request_close(self, window):
        """Sends what a window manager's close box sends: WM_DELETE_WINDOW."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(Event)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        display = x11.XOpenDisplay(None)
        if not display:
            raise Failure("cannot open the X display")
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
                raise Failure("the close request could not be sent")
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    # --- processes ---------------------------------------------------------------------------------------------

    def start_simulator(self):
        with open(os.path.join(self.work, "sim.err"), "w") as errors:
            self.sim = subprocess.Popen([self.args.sim, "--rate", "200", "--log", self.sim_log],
                                        stdout=subprocess.PIPE, stderr=errors)
        ready, _, _ = select.select([self.sim.stdout], [], [], STEP_TIMEOUT_S)
        path = self.sim.stdout.readline().decode().strip() if ready else ""
        if not path:
            raise Failure("the simulator named no device")
        return path

    def start_logger(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        # The widget-based file dialog, whose file name field the keys go to, whatever desktop settings leak in.
        for variable in ("QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
            env.pop(variable, None)
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        with open(os.path.join(self.work, "logger.out"), "w") as output:
            self.logger = subprocess.Popen([self.args.logger], env=env, stdin=subprocess.DEVNULL, stdout=output,
                                           stderr=subprocess.STDOUT)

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
        if self.sim is not None and self.sim.poll() is None:
            self.sim.terminate()
            try:
                self.sim.wait(10)
            except subprocess.TimeoutExpired:
                self.sim.kill()
                self.sim.wait()

    def keep_evidence(self):
        subprocess.run(["import", "-window", "root", os.path.join(self.work, "screen.png")], capture_output=True,
                       timeout=20)

    # --- the session -------------------------------------------------------------------------------------------

    def run(self):
        device = self.start_simulator()
        started = datetime.datetime.now()
        self.start_logger()
        main = self.window("Form1")

        # Port settings / Start: the focus starts on OK; two tabs wrap round to the port field.
        self.click(main, PORT_BUTTON)
        setup = self.window("Setup")
        self.focus(setup, "Setup")
        self.xdotool("key", "Tab", "Tab", "ctrl+a")
        self.type_text(device)
        self.xdotool("key", "Return")
        self.wait_gone(setup, "Setup")
        self.wait_for(f"{FRAMES_TO_RECORD} frames from the simulator (open windows: {self.window_names()})",
                      lambda: self.log_lines() >= FRAMES_TO_RECORD)

        self.click(main, TOGGLE_BUTTON)  # Stop

        self.click(main, SAVE_BUTTON)
        save_dialog = self.window("Save file as")
        self.focus(save_dialog, "Save file as")
        saving = datetime.datetime.now()
        self.xdotool("key", "ctrl+a")
        self.type_text(self.saved)
        self.xdotool("key", "Return")
        self.wait_gone(save_dialog, "Save file as")
        self.wait_for(f"the file {self.saved}", lambda: os.path.exists(self.saved))
        saved = datetime.datetime.now()

        # Everything is saved, so closing must end the program without a question.
        self.request_close(main)
        try:
            status = self.logger.wait(STEP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end when its window was closed; open windows: {self.window_names()}")
        if status != 0:
            raise Failure(f"the program ended with exit status {status}")
        self.sim.terminate()
        self.sim.wait(STEP_TIMEOUT_S)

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
        raise Failure(f"line {line!r} is not a {label} line")
    hour, minute, second, hundredths = (int(g) for g in match.groups())
    if hour > 23 or minute > 59 or second > 59:
        raise Failure(f"line {line!r} holds no clock time")
    written = hour * 3600 + minute * 60 + second + hundredths / 100
    # Allow for a run across midnight and for the hundredths being truncated.
    offset = (written - seconds_of_day(earliest) + 43200) % 86400 - 43200
    span = (latest - earliest).total_seconds()
    if not -1.0 <= offset <= span + 1.0:
        raise Failure(f"{label} {line!r} is not between {earliest:%H:%M:%S.%f} and {latest:%H:%M:%S.%f}")


def check_file(content, sent, started, saving):
    if not content.endswith(b"\r\n") or content.count(b"\n") != content.count(b"\r\n"):
        raise Failure("the file's lines do not all end in CR LF")
    lines = content[:-2].split(b"\r\n")
    if len(lines) < 3:
        raise Failure(f"the file has only {len(lines)} lines")
    check_clock_line(lines[0], "Start time", started, saving[0])
    check_clock_line(lines[1], "End time", saving[0], saving[1])
    if lines[2] != HEADER or len(HEADER) != 49:
        raise Failure(f"the header is {lines[2]!r}")

    frames = []
    for frame in sent:
        match = re.fullmatch(rb"YY(\d+)T(\d+)E", frame)
        if not match:
            raise Failure(f"the simulator logged {frame!r}")
        frames.append((int(match.group(2)), int(match.group(1))))

    rows = lines[3:]
    if len(rows) < FEWEST_ROWS:
        raise Failure(f"only {len(rows)} samples were saved")
    next_frame = 0
    for number, row in enumerate(rows, start=1):
        match = re.fullmatch(rb"(\d+); (-?\d+);(-?\d+)", row)
        if not match or int(match.group(1)) != number:
            raise Failure(f"row {number} reads {row!r}")
        sample = (int(match.group(2)), int(match.group(3)))
        # The program keeps at most one frame per tick, the oldest waiting: the rows are some of the frames, in order.
        while next_frame < len(frames) and frames[next_frame] != sample:
            next_frame += 1
        if next_frame == len(frames):
            raise Failure(f"row {number} {row!r} is no frame the simulator sent after the one of row {number - 1}")
        next_frame += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--logger", required=True)
    parser.add_argument("--sim", required=True)
    args = parser.parse_args()

    if not os.environ.get("E2E_UNDER_XVFB"):
        missing = [tool for tool in ("xvfb-run", "xdotool", "import") if not shutil.which(tool)]
        if missing:
            print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
            return 77
        command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", sys.executable, os.path.abspath(__file__),
                   "--logger", args.logger, "--sim", args.sim]
        return subprocess.run(command, env=dict(os.environ, E2E_UNDER_XVFB="1")).returncode

    # A test driver that gives up sends SIGTERM: the processes started here still get stopped.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    session = Session(args)
    try:
        session.run()
    except Failure as failure:
        session.keep_evidence()
        print(f"FAILED: {failure}\nevidence kept in {session.work}", file=sys.stderr)
        return 1
    finally:
        session.stop_processes()
    shutil.rmtree(session.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
