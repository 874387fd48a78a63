"""Drives distance-logger from outside, as its user does: windows found by their titles, clicks on the main window's
controls at their places in the layout, keys typed into whatever has the focus. Used by the end-to-end test and by
scripts/soak.sh; needs Xvfb and xdotool (and ImageMagick's import for screenshots of a failure)."""

import contextlib
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import subprocess
import sys
import time

# The main window's client area (below its menu bar) and its controls, left, top, width, height, at 96 dpi.
CLIENT_WIDTH, CLIENT_HEIGHT = 1221, 465
PORT_BUTTON = (32, 8, 265, 48)
TOGGLE_BUTTON = (325, 5, 208, 112)
SAVE_BUTTON = (888, 16, 216, 101)
CHART_BUTTON = (32, 69, 128, 49)
PERIOD_SLIDER = (16, 392, 648, 25)

STEP_TIMEOUT_S = 30.0


class Failure(Exception):
    pass


def missing_tools():
    """The programs a session needs that this machine lacks."""
    return [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]


@contextlib.contextmanager
def virtual_screen(size="1920x1200x24"):
    """A private X server for the session, with DISPLAY pointing at it meanwhile. The server picks a free display
    number itself and reports it, so sessions that start at the same moment never share or race for one."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    previous = os.environ.get("DISPLAY")
    try:
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], STEP_TIMEOUT_S)
            piece = os.read(read_end, 16) if ready else b""
            if not piece:
                raise Failure("Xvfb did not start")
            number += piece
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        yield
    finally:
        os.close(read_end)
        stop(server)
        if previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = previous


class Desktop:
    def __init__(self, budget_s):
        self.deadline = time.monotonic() + budget_s
        # The program under test: waiting fails at once when it ends.
        self.watched = None

    def remaining(self):
        return max(1.0, self.deadline - time.monotonic())

    def wait_for(self, what, probe, timeout=STEP_TIMEOUT_S, poll_s=0.05):
        """Polls probe() until it gives a true value, which is returned."""
        limit = min(time.monotonic() + timeout, self.deadline)
        while True:
            value = probe()
            if value:
                return value
            if self.watched is not None and self.watched.poll() is not None:
                raise Failure(f"distance-logger ended (exit status {self.watched.returncode}) while waiting for {what}")
            if time.monotonic() >= limit:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(poll_s)

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=self.remaining())
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result

    def visible_windows(self, name=".+"):
        result = self.xdotool("search", "--onlyvisible", "--name", name, check=False)
        return [int(w) for w in result.stdout.split()]

    def window_names(self):
        return [self.xdotool("getwindowname", str(w), check=False).stdout.strip() for w in self.visible_windows()]

    def window(self, name, timeout=STEP_TIMEOUT_S):
        found = self.wait_for(f'the window "{name}"', lambda: self.visible_windows(f"^{re.escape(name)}$"), timeout)
        if len(found) != 1:
            raise Failure(f'{len(found)} windows named "{name}" are open')
        return found[0]

    def wait_gone(self, window, name, timeout=STEP_TIMEOUT_S):
        self.wait_for(f'the window "{name}" to close', lambda: window not in self.visible_windows(), timeout)

    def focus(self, window, name):
        """Keys go to the focused window; without a window manager nobody else gives a new dialog the focus."""
        focused = lambda: self.xdotool("getwindowfocus", check=False).stdout.strip() == str(window)
        if not focused():
            self.xdotool("windowfocus", str(window), check=False)
        self.wait_for(f'the keyboard focus on "{name}"', focused)

    def click(self, main_window, control, at=0.5):
        """Clicks a control of the main window, given by its place in the client area, at `at` of its width."""
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell", str(main_window)).stdout.split())
        scale = int(geometry["WIDTH"]) / CLIENT_WIDTH
        menu_bar = int(geometry["HEIGHT"]) - round(CLIENT_HEIGHT * scale)
        left, top, width, height = control
        x = round((left + width * at) * scale)
        y = menu_bar + round((top + height / 2) * scale)
        # Without a window manager a click raises nothing: the window comes up first, over the chart window.
        self.xdotool("windowraise", str(main_window))
        self.xdotool("mousemove", "--window", str(main_window), "--sync", str(x), str(y))
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("key", *keys)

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

    def screenshot(self, path):
        if shutil.which("import"):
            subprocess.run(["import", "-window", "root", path], capture_output=True, timeout=20)

    # --- the program's commands, the way the user gives them -------------------------------------------------------

    def connect_port(self, main_window, device):
        """Port settings / Start: the dialog's focus starts on OK, and two tabs wrap round to the port field."""
        self.click(main_window, PORT_BUTTON)
        setup = self.window("Setup")
        self.focus(setup, "Setup")
        self.key("Tab", "Tab", "ctrl+a")
        self.type_text(device)
        self.key("Return")
        self.wait_gone(setup, "Setup")

    def save_as(self, main_window, path, timeout=STEP_TIMEOUT_S):
        """Save data to file: the dialog opens with its file name field focused; the file is written once it
        closes."""
        self.click(main_window, SAVE_BUTTON)
        dialog = self.window("Save file as")
        self.focus(dialog, "Save file as")
        self.key("ctrl+a")
        self.type_text(path)
        self.key("Return")
        self.wait_gone(dialog, "Save file as", timeout)
        self.wait_for(f"the file {path}", lambda: os.path.exists(path), timeout)


def start_simulator(sim, options, work):
    """Starts distance-sim; returns the process and the device path it announces."""
    with open(os.path.join(work, "sim.err"), "w") as errors:
        process = subprocess.Popen([sim, *options], stdout=subprocess.PIPE, stderr=errors)
    ready, _, _ = select.select([process.stdout], [], [], STEP_TIMEOUT_S)
    path = process.stdout.readline().decode().strip() if ready else ""
    if not path:
        process.kill()
        process.wait()
        raise Failure("the simulator named no device")
    return process, path


def start_logger(logger, work):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    # The widget-based file dialog, whose file name field the keys go to, whatever desktop settings leak in.
    for variable in ("QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
        env.pop(variable, None)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    # Recovery files of its own: none that the machine's user left can put a question in the session's way.
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    with open(os.path.join(work, "logger.out"), "w") as output:
        return subprocess.Popen([logger], env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)


def stop(process):
    """Ends a process started here, politely first."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
