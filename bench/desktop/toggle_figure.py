"""`vantarel --toggle` to the window mapped: the figure of desktops that bind
a command to a key. From just before the second process is started to the X
server's MapNotify of the running program's window (map_watch), as medians
over interleaved runs. Run on its own Xvfb and D-Bus session:

scripts/virtual-screen.sh dbus-run-session -- python3 toggle_figure.py --program P [--program Q] --map-watch M
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from interaction_figures import MAIN_WINDOW, Watcher  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

LIBRARY = (b'[{"id":"G1","title":"Tools","x":20,"y":20,"w":200,"h":250,"headerColor":"#1a202c",'
           b'"bgColor":"#2d3748","icon":"","collapsed":false,"links":[]}]')


def start(exe, scratch):
    templates = template_folder(os.path.join(os.path.dirname(os.path.abspath(exe)), "resources"),
                                scratch)
    program = Program(exe, scratch, templates)
    os.makedirs(program.folder, exist_ok=True)
    with open(program.library_path, "wb") as f:
        f.write(LIBRARY)
    with open(program.output, "wb") as log:
        program.process = subprocess.Popen([exe], env=program.env, stdout=log, stderr=log)
    # A loaded machine takes long to start WebKit; that is not this figure.
    wait_for(program.page_ready, timeout=180, interval=0.5, what="the board page")
    return program


def one_run(program, watcher):
    """ms from starting `--toggle` to MapNotify, and to the process's end."""
    subprocess.run([program.exe, "--toggle"], env=program.env, check=True, timeout=20)
    assert "unmap" in watcher.until({"unmap"}), "--toggle did not hide the window"
    time.sleep(0.3)
    started = time.monotonic_ns()
    process = subprocess.Popen([program.exe, "--toggle"], env=program.env)
    process.wait(timeout=20)
    ended = time.monotonic_ns()
    seen = watcher.until({"map"})
    assert "map" in seen, "--toggle did not show the window"
    return (seen["map"] - started) / 1e6, (ended - started) / 1e6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", action="append", required=True)
    parser.add_argument("--map-watch", required=True)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="vantarel-toggle-")
    mapped = {exe: [] for exe in args.program}
    ended = {exe: [] for exe in args.program}
    # One program at a time holds the application name; runs alternate.
    for run in range(args.runs):
        for exe in args.program:
            program = start(exe, os.path.join(scratch, f"{run}-{args.program.index(exe)}"))
            try:
                window = subprocess.run(["xdotool", "search", "--name", f"^{MAIN_WINDOW}$"],
                                        capture_output=True, text=True, check=True).stdout.split()[0]
                watcher = Watcher(args.map_watch, window)
                try:
                    for _ in range(3):
                        shown, done = one_run(program, watcher)
                        mapped[exe].append(shown)
                        ended[exe].append(done)
                finally:
                    watcher.stop()
            finally:
                program.stop()
    print(f"{'':44} {'median':>8} {'min':>8} {'max':>8} {'runs':>5}")
    for exe in args.program:
        for name, values in (("--toggle -> window mapped", mapped[exe]),
                             ("--toggle -> its process ended", ended[exe])):
            print(f"{exe[-30:]:30} {name[:13]:>13} {statistics.median(values):8.1f}"
                  f" {min(values):8.1f} {max(values):8.1f} {len(values):5}   {name}")


if __name__ == "__main__":
    main()
