#!/usr/bin/env python3
"""Cold start of the editor against a minimal Qt Widgets window, side by side under Xvfb.

Each program is started 7 times (alternating), each editor run with a fresh program folder
(CALVANE_HOME) and settings folder (XDG_CONFIG_HOME) so that no dialog of a first start or of
a previous run stands in the way. window_poller starts the program and looks at the X display
every 10 ms until the program's top-level window is mapped; that time is the start-up time.

    bench/cold_start.py [--build build] [--runs 7] [--display :N]

Without --display an Xvfb of its own is started on a free display. Needs the bench targets
calvane, minimal_qt_window and window_poller (cmake --build build --target ...).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

EDITOR_TITLE = "Calvane v3.0"
MINIMAL_TITLE = "minimal_qt_window"
TIMEOUT_MS = 20000


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("cold_start: Xvfb did not start")
    return xvfb, ":" + number


def time_start(poller, title, command, env):
    run = subprocess.run([poller, title, str(TIMEOUT_MS)] + command, env=env,
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("cold_start: %s: %s" % (command[0], run.stderr.strip()))
    return float(run.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--display")
    args = parser.parse_args()

    bin_dir = os.path.join(os.path.abspath(args.build), "bin")
    editor = os.path.join(bin_dir, "calvane")
    minimal = os.path.join(bin_dir, "minimal_qt_window")
    poller = os.path.join(bin_dir, "window_poller")
    for program in (editor, minimal, poller):
        if not os.access(program, os.X_OK):
            sys.exit("cold_start: %s is not built" % program)

    xvfb = None
    display = args.display
    if not display:
        xvfb, display = start_xvfb()
    base_env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    times = {"calvane": [], "minimal_qt_window": []}
    try:
        for run in range(args.runs):
            with tempfile.TemporaryDirectory(prefix="calvane-cold-") as scratch:
                env = dict(base_env, CALVANE_HOME=os.path.join(scratch, "home"),
                           XDG_CONFIG_HOME=os.path.join(scratch, "config"))
                times["calvane"].append(time_start(poller, EDITOR_TITLE, [editor], env))
            times["minimal_qt_window"].append(
                time_start(poller, MINIMAL_TITLE, [minimal], base_env))
            print("run %d: calvane %7.1f ms   minimal_qt_window %7.1f ms"
                  % (run + 1, times["calvane"][-1], times["minimal_qt_window"][-1]))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    editor_median = statistics.median(times["calvane"])
    minimal_median = statistics.median(times["minimal_qt_window"])
    ratio = editor_median / minimal_median
    print("median: calvane %.1f ms, minimal_qt_window %.1f ms" % (editor_median, minimal_median))
    print("ratio: %.2f (goal: at most 1.5, %s)" % (ratio, "met" if ratio <= 1.5 else "not met"))


if __name__ == "__main__":
    main()
