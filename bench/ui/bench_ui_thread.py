#!/usr/bin/env python3
"""What a fast recording costs each thread of distance-logger, read from outside as the system counts it: the program
in a virtual X server, the device simulator at 1000 frames/s on a 921600-baud line, the period at 1 ms, the chart
window shown in front. Each thread's CPU time from /proc over the measured seconds, the user-interface thread first.
Prints numbers; never fails.

Usage: bench_ui_thread.py --logger PATH --sim PATH [--seconds S] [--rounds N] [--chart shown|closed] [--screenshot PNG]
"""

import argparse
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import desktop_driver as dd  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def thread_times(pid):
    """CPU seconds of every thread of the process, by thread id: (name, seconds)."""
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                text = stat.read()
        except FileNotFoundError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        times[int(tid)] = (name, (int(fields[11]) + int(fields[12])) / TICKS)
    return times


def measure(pid, seconds):
    before = thread_times(pid)
    started = time.monotonic()
    time.sleep(seconds)
    after = thread_times(pid)
    elapsed = time.monotonic() - started
    rows = []
    for tid, (name, cpu) in after.items():
        rows.append((tid, name, 1000 * (cpu - before.get(tid, (name, 0.0))[1]) / elapsed))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--logger", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--chart", choices=("shown", "closed"), default="shown")
    parser.add_argument("--screenshot", help="the screen as the last round ended")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="bench-ui-thread-") as work, dd.virtual_screen():
        desktop = dd.Desktop(600)
        sim = program = None
        try:
            sim, device = dd.start_simulator(args.sim, ["--rate", "1000", "--baud", "921600"], work)
            program = desktop.watched = dd.start_logger(args.logger, work)
            main_window = desktop.window("Form1")
            if args.chart == "shown":
                desktop.click(main_window, dd.CHART_BUTTON)
                chart = desktop.window("Form2")
                desktop.focus(main_window, "Form1")
            # The slider takes keys once clicked: Home is its lowest position, 1 ms.
            desktop.click(main_window, dd.PERIOD_SLIDER, at=0.02)
            desktop.key("Home")
            desktop.connect_port(main_window, device)
            if args.chart == "shown":
                desktop.xdotool("windowraise", str(chart))
            time.sleep(2)
            for round_number in range(args.rounds):
                rows = measure(program.pid, args.seconds)
                ui = next(cpu for tid, _, cpu in rows if tid == program.pid)
                others = " ".join(f"{name}[{tid}]={cpu:.1f}" for tid, name, cpu in sorted(rows, key=lambda r: -r[2])
                                  if tid != program.pid and cpu >= 0.05)
                print(f"round={round_number} chart={args.chart} ui_thread_cpu_ms_per_s={ui:.1f} "
                      f"process_cpu_ms_per_s={sum(cpu for _, _, cpu in rows):.1f} others_ms_per_s: {others}",
                      flush=True)
            if args.screenshot:
                desktop.screenshot(args.screenshot)
        finally:
            dd.stop(program)
            dd.stop(sim)


if __name__ == "__main__":
    main()
