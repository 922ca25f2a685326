"""Start to first paint on screen, the program beside the floor (a bare
WebKitGTK window, bench/desktop/floor.cpp), with one end point for both:
paint_watch samples the X server until the window's pixels show a dark
block with light lines at the place of the board's first group (the floor's
page draws such a block there). Runs take turns (floor first on even runs,
the program first on odd ones) under a window manager, and the ratio is the
median of the paired ratios. Memory is RSS per process (UI, web, network)
once each has settled; PSS is printed for reference only, never in a ratio,
as it moves with whatever else the machine maps. Run on its own Xvfb and
D-Bus session (run-figures.sh does):
  python3 bench/desktop/start_figure.py --program build/src/platform/gtk/vantarel \
      --floor build/bench/desktop/webkit_floor --paint-watch build/bench/desktop/paint_watch \
      --write-library build/bench/desktop/write_library
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from startup_memory import memory_by_role  # noqa: E402
from vantarel_driver import stop_process, template_folder  # noqa: E402

MAIN_WINDOW = "Shortcuts Manager"
FLOOR_WINDOW = "Floor"
# inside the first group's list (program) and the floor's block, window coordinates
SAMPLE = ("30", "112", "160", "190")
ROLES = ("ui", "web", "network")


def watched_start(paint_watch, title, command, env, settle):
    """(ms to mapped, ms to painted, {role: (RSS, PSS) KiB}) of one start."""
    watch = subprocess.Popen([paint_watch, title, *SAMPLE], stdout=subprocess.PIPE, text=True)
    assert watch.stdout.readline().strip() == "ready"
    start = time.monotonic_ns()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    stamps = {}
    for line in watch.stdout:
        kind, at = line.split()
        stamps[kind] = (int(at) - start) / 1e6
    watch.wait()
    memory = {}
    if "painted" in stamps and settle > 0:
        time.sleep(settle)
        memory = {role: (entry["rss"], entry["pss"])
                  for role, entry in memory_by_role(process.pid).items()}
    stop_process(process)
    return stamps.get("mapped"), stamps.get("painted"), memory


def pinned(args, command):
    """The command on the CPUs of --cpus, when given (taskset)."""
    cpus = getattr(args, "cpus", None)
    return ["taskset", "-c", cpus, *command] if cpus else command


def run_floor(args, settle):
    return watched_start(args.paint_watch, FLOOR_WINDOW, pinned(args, [args.floor]),
                         dict(os.environ), settle)


def run_program(args, templates, library, settle):
    scratch = tempfile.mkdtemp(prefix="vantarel-start-")
    try:
        folder = os.path.join(scratch, "config", "vantarel")
        os.makedirs(folder)
        os.makedirs(os.path.join(scratch, "home"))
        shutil.copy(library, os.path.join(folder, "library.json"))
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                   HOME=os.path.join(scratch, "home"), VANTAREL_RESOURCES=templates)
        return watched_start(args.paint_watch, MAIN_WINDOW, pinned(args, [args.program]), env,
                             settle)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{statistics.median(values):8.1f} ({min(values):.1f}..{max(values):.1f})"


def start_window_manager(name):
    if name == "none":
        return None
    manager = subprocess.Popen([name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    if manager.poll() is not None:
        sys.exit(f"{name} did not start")
    return manager


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--paint-watch", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--window-manager", default="openbox", help="a command, or none")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--cpus", help="run the program and the floor on these CPUs (taskset)")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="vantarel-start-templates-")
    manager = start_window_manager(args.window_manager)
    try:
        templates = template_folder(
            os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
        library = os.path.join(scratch, "16.json")
        subprocess.run([args.write_library, "1", "16", library], check=True)
        run_floor(args, 0)  # warm the file cache for both
        run_program(args, templates, library, 0)
        floor, program = [], []
        for i in range(args.runs):
            if i % 2 == 0:
                floor.append(run_floor(args, args.settle))
                program.append(run_program(args, templates, library, args.settle))
            else:
                program.append(run_program(args, templates, library, args.settle))
                floor.append(run_floor(args, args.settle))
    finally:
        if manager:
            stop_process(manager)
        shutil.rmtree(scratch, ignore_errors=True)

    load = " ".join(f"{x:.2f}" for x in os.getloadavg())
    print(f"start -> first paint on screen, 16 links beside the floor; window manager:"
          f" {args.window_manager}; {args.runs} paired runs; CPUs {args.cpus or 'any'};"
          f" load average after {load}")
    print(f"{'':10} {'start->mapped ms':>26} {'start->painted ms':>26}"
          + "".join(f" {role + ' RSS MiB':>24}" for role in ROLES))
    for name, rows in (("floor", floor), ("vantarel", program)):
        rss = [spread([r[2][role][0] / 1024 if role in r[2] else None for r in rows])
               for role in ROLES]
        print(f"{name:10} {spread([r[0] for r in rows]):>26} {spread([r[1] for r in rows]):>26}"
              + "".join(f" {v:>24}" for v in rss))
    paired = [p[1] / f[1] for p, f in zip(program, floor) if p[1] and f[1]]
    if paired:
        print(f"program / floor, start -> painted, paired ratios: median"
              f" {statistics.median(paired):.2f}x (min {min(paired):.2f}x, max {max(paired):.2f}x)")
    for name, rows in (("floor", floor), ("vantarel", program)):
        pss = [sum(v[1] for v in r[2].values()) / 1024 for r in rows if r[2]]
        if pss:
            print(f"{name} total PSS, for reference (not comparable run to run): {spread(pss)} MiB")


if __name__ == "__main__":
    main()
