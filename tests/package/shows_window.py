#!/usr/bin/env python3
"""Starts distance-logger on a private X display, waits for its main window and closes it again.

Exit status: 0 the window showed and the program ended by itself once it was closed, 1 failed.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import desktop_driver as dd  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="window-") as work, dd.virtual_screen():
        desktop = dd.Desktop(dd.STEP_TIMEOUT_S * 3)
        logger = desktop.watched = dd.start_logger(args.program, work)
        try:
            main_window = desktop.window("Form1")
            desktop.watched = None
            desktop.request_close(main_window)
            status = logger.wait(dd.STEP_TIMEOUT_S)
        except (dd.Failure, subprocess.TimeoutExpired) as failure:
            with open(os.path.join(work, "logger.out")) as output:
                print(f"FAILED: {failure}\n{output.read()}", file=sys.stderr)
            return 1
        finally:
            dd.stop(logger)
    if status != 0:
        print(f"FAILED: {args.program} ended with exit status {status}", file=sys.stderr)
        return 1
    print(f"passed: {args.program} showed its window and ended when it was closed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
