"""Program start to the board painted on screen, and the web process's RSS,
at several library sizes, sizes interleaved run by run, with --floor the
bare WebKitGTK window (floor.cpp) taking its turn in each round as well. The end point is
sampled from the X server by paint_watch: the first frame in which the first
group's list shows dark with light titles (see paint_watch.cpp). Run on its
own Xvfb and D-Bus session, e.g.
  scripts/virtual-screen.sh dbus-run-session -- \
    python3 bench/desktop/board_paint_figure.py --program build/src/platform/gtk/vantarel \
    --paint-watch build/bench/desktop/paint_watch --write-library build/bench/desktop/write_library
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from start_figure import run_floor, run_program  # noqa: E402
from vantarel_driver import template_folder  # noqa: E402

# (groups, links per group); the generator puts the first group at (20, 20)
SIZES = {16: (1, 16), 1000: (50, 20), 10000: (500, 20), 50000: (500, 100)}


def run_once(args, templates, library, settle):
    """(ms to mapped, ms to painted, web processes' RSS in MiB) of one start."""
    mapped, painted, memory = run_program(args, templates, library, settle)
    return mapped, painted, memory["web"][0] / 1024 if "web" in memory else None


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{statistics.median(values):9.1f} ({min(values):.1f}..{max(values):.1f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--paint-watch", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--templates", action="append",
                        help="folder with main.html and the dialogs; given more than once,"
                        " the folders take turns run by run (default: the built ones beside"
                        " the program)")
    parser.add_argument("--sizes", default="16,10000,50000")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--floor", help="the bare WebKitGTK window, measured in each round too")
    parser.add_argument("--cpus", help="run the program and the floor on these CPUs (taskset)")
    args = parser.parse_args()
    load_before = os.getloadavg()
    scratch = tempfile.mkdtemp(prefix="vantarel-paint-templates-")
    pages = args.templates or [template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)]
    sizes = [int(s) for s in args.sizes.split(",")]
    libraries = {}
    for size in sizes:
        libraries[size] = os.path.join(scratch, f"{size}.json")
        groups, links = SIZES[size]
        subprocess.run([args.write_library, str(groups), str(links), libraries[size]], check=True)
    run_once(args, pages[0], libraries[sizes[0]], 0)  # warm the file cache
    results = {(page, size): [] for page in pages for size in sizes}
    floor = []
    turns = [(page, size) for size in sizes for page in pages] + ([None] if args.floor else [])
    for run in range(args.runs):
        # the order turns round by round, so no size always follows another
        for turn in turns[run % len(turns):] + turns[:run % len(turns)]:
            if turn is None:
                mapped, painted, memory = run_floor(args, args.settle)
                floor.append((mapped, painted,
                              memory["web"][0] / 1024 if "web" in memory else None))
            else:
                page, size = turn
                results[page, size].append(run_once(args, page, libraries[size], args.settle))
    load = " ".join(f"{x:.2f}" for x in (*load_before, *os.getloadavg()))
    print(f"start -> painted on screen; {args.runs} rounds; CPUs {args.cpus or 'any'};"
          f" load average before / after {load}")
    for page in pages:
        print(f"templates {page}")
        print(f"{'links':>6} {'start->mapped ms':>28} {'start->painted ms':>28} {'web RSS MiB':>28}")
        if floor:
            print(f"{'floor':>6} {spread([r[0] for r in floor]):>28}"
                  f" {spread([r[1] for r in floor]):>28} {spread([r[2] for r in floor]):>28}")
        for size in sizes:
            rows = results[page, size]
            print(f"{size:6} {spread([r[0] for r in rows]):>28} {spread([r[1] for r in rows]):>28}"
                  f" {spread([r[2] for r in rows]):>28}")
        base = results[page, sizes[0]]
        for size in sizes[1:]:
            pairs = list(zip(results[page, size], base))
            paint = [r[1] / b[1] for r, b in pairs if r[1] and b[1]]
            rss = [r[2] / b[2] for r, b in pairs if r[2] and b[2]]
            print(f"{size} vs {sizes[0]} links, median of paired ratios: painted"
                  f" {statistics.median(paint) if paint else float('nan'):.2f}x"
                  f" ({min(paint, default=float('nan')):.2f}..{max(paint, default=float('nan')):.2f}),"
                  f" web RSS {statistics.median(rss) if rss else float('nan'):.2f}x")
        for size in sizes if floor else []:
            paint = [r[1] / f[1] for r, f in zip(results[page, size], floor) if r[1] and f[1]]
            if paint:
                print(f"{size} links vs the floor, median of paired ratios: painted"
                      f" {statistics.median(paint):.2f}x ({min(paint):.2f}..{max(paint):.2f})")
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
