#!/usr/bin/env python3
"""distance-capture against the device simulator, as an unattended recording meets it. Prints numbers; never fails.

  long  [--minutes M] [--period MS]
                       the simulator at 2000 frames/s on a 921600-baud line handed over like a USB adapter (1 ms
                       packets), parts of 100,000 rows: frames sent against rows written, the capture's share of one
                       core and its resident memory over the run; with --period, one sample a period as the window
                       takes them, so the rows are the frames a period apart by the device's clock
  term  [--tries N]    SIGTERM at a random moment: how long until the part is complete under its name, and whether the
                       rows of all parts are consecutive frames
  kill  [--tries N]    SIGKILL at a random moment, then --recover: frames sent against rows recovered

Usage: bench_capture.py --capture PATH --sim PATH MODE [options]
"""

import argparse
import glob
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def start_sim(sim, work, options):
    log = os.path.join(work, "sent.log")
    process = subprocess.Popen([sim, *options, "--log", log], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    port = process.stdout.readline().decode().strip()
    return process, port, log


def sent_frames(log):
    with open(log, "rb") as file:
        return [(int(m.group(2)), int(m.group(1))) for m in re.finditer(rb"^YY(\d+)T(\d+)E$", file.read(), re.M)]


def rows_of(paths):
    rows = []
    for path in sorted(paths):
        with open(path, "rb") as file:
            for line in file.read().split(b"\r\n")[3:]:
                if line:
                    _, time_ms, distance = line.split(b";")
                    rows.append((int(time_ms), int(distance)))
    return rows


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def consecutive(rows, sent):
    if not rows:
        return False
    try:
        first = sent.index(rows[0])
    except ValueError:
        return False
    return sent[first:first + len(rows)] == rows


def is_subsequence(rows, sent):
    frames = iter(sent)
    return all(any(row == frame for frame in frames) for row in rows)


def long_run(args):
    with tempfile.TemporaryDirectory(prefix="bench-capture-") as work:
        sim, port, log = start_sim(args.sim, work, ["--rate", "2000", "--baud", "921600", "--packet-ms", "1"])
        period = ["--period", str(args.period)] if args.period else []
        capture = subprocess.Popen([args.capture, "--port", port, "--split-rows", "100000", *period, "--out",
                                    os.path.join(work, "part-%n.csv")], stderr=subprocess.DEVNULL)
        started = time.monotonic()
        resident = []
        while time.monotonic() - started < args.minutes * 60:
            time.sleep(1)
            resident.append(resident_mib(capture.pid))
        cpu = cpu_seconds(capture.pid)
        elapsed = time.monotonic() - started
        capture.send_signal(signal.SIGTERM)
        capture.wait(60)
        sim.terminate()
        sim.wait()
        rows = rows_of(glob.glob(os.path.join(work, "part-*.csv")))
        sent = sent_frames(log)
        parts = len(glob.glob(os.path.join(work, "part-*.csv")))
        if args.period:
            steps = [later[0] - earlier[0] for earlier, later in zip(rows, rows[1:])]
            print(f"long run: minutes={args.minutes} period_ms={args.period} parts={parts} frames_sent={len(sent)} "
                  f"rows_written={len(rows)} rows_are_frames_sent_in_order={is_subsequence(rows, sent)} "
                  f"device_ms_between_rows: min={min(steps, default=0)} max={max(steps, default=0)}")
        else:
            sent_during = sent[:len(rows)] if rows and sent and rows[0] == sent[0] else sent
            print(f"long run: minutes={args.minutes} parts={parts} frames_sent={len(sent)} rows_written={len(rows)} "
                  f"rows_are_the_first_frames_in_order={rows == sent_during} "
                  f"frames_after_the_end={len(sent) - len(rows)}")
        quarter = max(1, len(resident) // 4)
        print(f"cpu_share_of_one_core={100 * cpu / elapsed:.2f}% resident_mib: first_quarter_max="
              f"{max(resident[:quarter]):.1f} last_quarter_max={max(resident[-quarter:]):.1f} "
              f"overall_max={max(resident):.1f}")
        print("resident_mib_at_each_minute=" + " ".join(f"{value:.1f}" for value in resident[59::60]))


def term_runs(args):
    for attempt in range(1, args.tries + 1):
        with tempfile.TemporaryDirectory(prefix="bench-capture-") as work:
            sim, port, log = start_sim(args.sim, work, ["--rate", "2000", "--baud", "921600"])
            capture = subprocess.Popen([args.capture, "--port", port, "--split-rows", "5000", "--out",
                                        os.path.join(work, "part-%n.csv")], stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(2.0, 8.0))
            asked = time.monotonic()
            capture.send_signal(signal.SIGTERM)
            capture.wait(60)
            completed_ms = (time.monotonic() - asked) * 1000
            sim.terminate()
            sim.wait()
            parts = glob.glob(os.path.join(work, "part-*.csv"))
            rows = rows_of(parts)
            left = glob.glob(os.path.join(work, ".distance-capture-*.recovery"))
            print(f"term try={attempt} exit={capture.returncode} completed_ms={completed_ms:.0f} parts={len(parts)} "
                  f"rows={len(rows)} consecutive={consecutive(rows, sent_frames(log))} recovery_files_left={len(left)}")
            sys.stdout.flush()


def kill_runs(args):
    for attempt in range(1, args.tries + 1):
        with tempfile.TemporaryDirectory(prefix="bench-capture-") as work:
            sim, port, log = start_sim(args.sim, work, ["--rate", "2000", "--baud", "921600"])
            capture = subprocess.Popen([args.capture, "--port", port, "--out", os.path.join(work, "part-%n.csv")],
                                       stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(2.0, 8.0))
            # The frames sent up to the kill: the simulator's log at that moment.
            capture.kill()
            capture.wait()
            sent_at_kill = len(sent_frames(log))
            sim.terminate()
            sim.wait()
            subprocess.run([args.capture, "--recover", work], stderr=subprocess.DEVNULL, check=False)
            rows = rows_of(glob.glob(os.path.join(work, "*_recovered.csv")))
            lost = sent_at_kill - len(rows)
            print(f"kill try={attempt} frames_sent_by_the_kill={sent_at_kill} rows_recovered={len(rows)} "
                  f"lost={lost} lost_ms={lost / 2:.0f} consecutive={consecutive(rows, sent_frames(log))}")
            sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--capture", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("mode", choices=["long", "term", "kill"])
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--period", type=int, default=0)
    parser.add_argument("--tries", type=int, default=10)
    args = parser.parse_args()
    {"long": long_run, "term": term_runs, "kill": kill_runs}[args.mode](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
