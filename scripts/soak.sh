#!/usr/bin/env bash
# Soak run: the built program records for a long while at the fastest period (1 ms) from the device simulator at
# 700 frames/s on a line paced at 115200 baud (near what such a line carries), with the chart window open, driven
# from outside in a virtual X server like a user would. Samples the program's CPU use and memory as it goes, then
# stops, saves through the save dialog and counts the rows.
# Builds nothing.
#
# Usage: scripts/soak.sh [BUILD_DIR [SECONDS]]   (defaults: build-release, 600)
# SOAK_KEEP=1 keeps the work folder (saved file, simulator log, program output).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
duration=${2:-600}
[[ $build = /* ]] || build=$root/$build

logger=$build/distance-logger
sim=$build/tools/sim/distance-sim
for program in "$logger" "$sim"; do
    [[ -x $program ]] || { echo "soak: $program is missing; build it first" >&2; exit 2; }
done
[[ $duration =~ ^[0-9]+$ && $duration -ge 10 ]] || { echo "soak: SECONDS must be a whole number, 10 or more" >&2; exit 2; }
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "soak: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

driver=$(cat <<'PY'
import os, shutil, sys, tempfile, time

sys.dont_write_bytecode = True
logger, sim, duration, driver_dir, keep = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5] == "1"
sys.path.insert(0, driver_dir)
import desktop_driver as dd

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
STORE_BYTES_PER_SAMPLE = 8  # time and distance, one signed 32-bit value each
CHART_BYTES_PER_POINT = 17  # about: x and y as doubles, and the chart's min/max levels over the y values
SAMPLE_EVERY_S = 10.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def memory_kib(pid):
    """VmRSS and VmHWM (the peak resident size)."""
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, rest = line.partition(":")
            values[name] = rest.split()
    return int(values["VmRSS"][0]), int(values["VmHWM"][0])


def lines_in(path):
    try:
        with open(path, "rb") as file:
            return sum(block.count(b"\n") for block in iter(lambda: file.read(1 << 20), b""))
    except FileNotFoundError:
        return 0


def soak(work, processes):
    desktop = dd.Desktop(duration + 900)
    sim_log = os.path.join(work, "sim.log")
    saved = os.path.join(work, "saved", "soak.csv")
    os.mkdir(os.path.dirname(saved))
    try:
        processes["simulator"], device = dd.start_simulator(sim, ["--rate", "700", "--log", sim_log], work)
        program = processes["program"] = desktop.watched = dd.start_logger(logger, work)
        pid = program.pid
        main = desktop.window("Form1")
        desktop.click(main, dd.CHART_BUTTON)
        chart = desktop.window("Form2")
        # The chart window took the focus. The slider takes keys once clicked: Home is its lowest position, 1 ms.
        desktop.focus(main, "Form1")
        desktop.click(main, dd.PERIOD_SLIDER, at=0.02)
        desktop.key("Home")
        idle_rss, _ = memory_kib(pid)
        desktop.connect_port(main, device)
        # The chart in view while it records, as the user would keep it.
        desktop.xdotool("windowraise", str(chart))

        started = time.monotonic()
        print(f"soak: recording for {duration:.0f} s; work folder {work}")
        print(f"{'t_s':>6} {'cpu_%':>6} {'rss_kib':>9} {'hwm_kib':>9} {'frames_sent':>12}", flush=True)
        first = None  # (time, VmRSS) at the first reading, once recording is under way
        last_t, last_cpu = started, cpu_seconds(pid)
        cpu_at_start = last_cpu
        while time.monotonic() - started < duration:
            time.sleep(min(SAMPLE_EVERY_S, duration - (time.monotonic() - started)))
            if program.poll() is not None:
                raise dd.Failure(f"the program ended (exit status {program.returncode}) while recording")
            now, cpu = time.monotonic(), cpu_seconds(pid)
            rss, hwm = memory_kib(pid)
            first = first or (now, rss)
            print(f"{now - started:6.0f} {100 * (cpu - last_cpu) / (now - last_t):6.1f} {rss:9d} {hwm:9d} "
                  f"{lines_in(sim_log):12d}", flush=True)
            last_t, last_cpu = now, cpu

        end_t = time.monotonic()
        end_rss, end_hwm = memory_kib(pid)
        cpu_total = cpu_seconds(pid) - cpu_at_start
        desktop.click(main, dd.TOGGLE_BUTTON)  # Stop
        recorded_s = time.monotonic() - started
        frames_sent = lines_in(sim_log)

        save_started = time.monotonic()
        desktop.save_as(main, saved, timeout=600)
        # Everything is saved: closing asks nothing and ends the program.
        desktop.watched = None
        desktop.request_close(main)
        status = program.wait(600)
        save_and_exit_s = time.monotonic() - save_started
        if status != 0:
            raise dd.Failure(f"the program ended with exit status {status}")
    except dd.Failure:
        desktop.screenshot(os.path.join(work, "screen.png"))
        raise

    with open(saved, "rb") as file:
        rows = file.read().count(b"\r\n") - 3
    per_sample = STORE_BYTES_PER_SAMPLE + CHART_BYTES_PER_POINT
    samples_per_s = rows / recorded_s
    growth_kib = end_rss - idle_rss
    steady_kib_per_s = (end_rss - first[1]) / max(end_t - first[0], 1.0)
    print(f"""
recorded_s={recorded_s:.1f}
frames_sent={frames_sent} ({frames_sent / recorded_s:.1f}/s)
samples_saved={rows} ({samples_per_s:.1f}/s, {100 * rows / max(frames_sent, 1):.1f}% of the frames sent)
cpu_mean_percent={100 * cpu_total / recorded_s:.1f}
vmrss_kib: before_port={idle_rss} first_reading={first[1]} end={end_rss}; vmhwm_kib_end={end_hwm}
rss_growth_since_port_kib={growth_kib} for_samples_and_points_kib={rows * per_sample / 1024:.0f}
rss_growth_after_first_reading_kib_per_s={steady_kib_per_s:.1f} for_samples_and_points_kib_per_s={samples_per_s * per_sample / 1024:.1f}
save_and_exit_s={save_and_exit_s:.1f} exit_status={status}""", flush=True)


work = tempfile.mkdtemp(prefix="soak-")
processes = {}
exit_status = 0
try:
    with dd.virtual_screen():
        try:
            soak(work, processes)
        finally:
            for process in processes.values():
                dd.stop(process)
except dd.Failure as failure:
    print(f"soak FAILED: {failure}; evidence in {work}", file=sys.stderr)
    keep, exit_status = True, 1
with open(os.path.join(work, "sim.err")) as summary:
    print(summary.read().strip().splitlines()[-1])
if not keep:
    shutil.rmtree(work)
sys.exit(exit_status)
PY
)

exec python3 -c "$driver" "$logger" "$sim" "$duration" "$root/tests/e2e" "${SOAK_KEEP:-0}"
