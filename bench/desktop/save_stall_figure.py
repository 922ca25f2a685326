"""Saving a dropped group, from a real mouse-up: at 16, 1,000 and 10,000
links, drag_watch (bench/desktop/drag_watch.cpp, as in drag_figure.py) drags
the first group's header through XTest, 10 moves of 8 px each drawn on the
screen before the next, then releases it; this script times the release
(drag_watch's stamp just before the XTest event) to library.json replaced on
disk (a new inode: the store writes a fresh file and renames it over), so the
figure includes the time the web process takes before its page sees the
mouse-up and posts the move. Meanwhile a process of its own keeps asking the
test socket for the window list and times each answer: the socket is served
by the main loop, so an answer late by N ms means the loop was busy for about
N ms (an answer costs ~0.2 ms on its own: see the idle column, the same
pinging before the drags). Per size: mouse-up -> saved and the longest
main-loop stall of each round's drags, medians with min..max over the rounds.
Sizes take turns round by round (the order rotates), each a fresh start. The
program runs pinned (taskset --cpus), the driver and the pinger on CPUs of
their own; the load average is printed. Run on its own Xvfb and D-Bus session
(run-figures.sh --only save does).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from drag_figure import (HEADER, MAIN_WINDOW, MARK, STEP, Dragger, marked_library,  # noqa: E402
                         spread, window_id)
from vantarel_driver import Program, open_request, read_line, template_folder, wait_for  # noqa: E402


class Pinger:
    """Asks the main loop for the window list back to back, from a process of
    its own: a thread here would wait for this script's interpreter lock, and
    those waits would be counted as the program's. Gives each answer's round
    trip in ms."""

    def __init__(self, socket_path, cpu):
        self.process = subprocess.Popen(
            ["taskset", "-c", cpu, sys.executable, os.path.abspath(__file__), "--ping", socket_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def stop(self):
        out, _ = self.process.communicate(b"stop\n", timeout=60)
        return json.loads(out)


def ping(socket_path):
    """The pinging process: runs until a line arrives on stdin, then prints
    the round trips."""
    times = []
    stop = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.readline(), stop.set()), daemon=True).start()
    # A long switch interval: the waiting reader must not take turns with the pings.
    sys.setswitchinterval(1.0)
    while not stop.is_set():
        began = time.perf_counter()
        s = open_request(socket_path, "windows")
        read_line(s)
        s.close()
        times.append((time.perf_counter() - began) * 1000)
    print(json.dumps(times))


def sent_at(dragger, line):
    """Sends one drag_watch command; gives its "sent" stamp (ns) once the
    command is answered (drawn, or None after 5 s)."""
    dragger.process.stdin.write(line + "\n")
    dragger.process.stdin.flush()
    kind, at = dragger.process.stdout.readline().split()
    assert kind == "sent", kind
    answer = dragger.process.stdout.readline().split()
    if answer[0] == "error":
        raise AssertionError(f"drag_watch: {line}")
    return int(at)


def inode(path):
    try:
        return os.stat(path).st_ino
    except OSError:
        return None


def drag_and_save(dragger, header, moves, library_path):
    """One drag by `moves` steps of the header [left, top, width, height]:
    ms from the release to library.json replaced, and the header's new place."""
    left, top, _, height = header
    y = top + height // 2
    x0 = left + 60
    sign = 1 if moves > 0 else -1
    before = inode(library_path)
    sent_at(dragger, f"down {x0} {y}")
    time.sleep(0.03)
    for i in range(1, abs(moves) + 1):
        edge = left + sign * i * STEP
        sent_at(dragger, f"move {x0 + sign * i * STEP} {y} ; {edge + 4} {y} ={MARK}"
                         f" ; {edge - 4} {y} !{MARK}")
        time.sleep(0.01)
    up = sent_at(dragger, f"up {x0 + sign * abs(moves) * STEP} {y}")
    deadline = time.monotonic() + 30
    while (now := inode(library_path)) == before or now is None:
        if time.monotonic() > deadline:
            raise AssertionError("library.json was not replaced within 30 s of the drop")
        time.sleep(0.0005)
    saved = time.monotonic_ns()
    # the file watch settles 200 ms after the last write
    time.sleep(0.4)
    return (saved - up) / 1e6, [left + sign * abs(moves) * STEP, top, header[2], height]


def first_group_x(path):
    """The first group's x, decoding only the file's head (parsing a large
    library here would take a core while the program is measured)."""
    with open(path, "rb") as f:
        head = f.read(1 << 16).decode("utf-8", "ignore").lstrip()
    first, _ = json.JSONDecoder().raw_decode(head[1:].lstrip())
    return first["x"]


def one_round(args, templates, library, scratch):
    """(idle pings, drag pings, save ms list) of one fresh start."""
    program = Program("taskset", scratch, templates)
    program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300,
                                                 what="the board page")
    os.makedirs(program.folder, exist_ok=True)
    shutil.copy(library, program.library_path)
    program.start(("-c", args.cpus, args.program))
    try:
        window = window_id(MAIN_WINDOW)
        time.sleep(args.settle)
        header = program.evaluate(HEADER)
        dragger = Dragger(args.drag_watch, window, args.driver_cpu)
        try:
            _, header = drag_and_save(dragger, header, 10, program.library_path)  # warm-up
            start_shown, start_stored = header[0], first_group_x(program.library_path)
            idle = Pinger(program.socket_path, args.pinger_cpu)
            time.sleep(args.idle)
            idle_times = idle.stop()
            pinger = Pinger(program.socket_path, args.pinger_cpu)
            saves = []
            try:
                for i in range(args.drags):
                    ms, header = drag_and_save(dragger, header, -10 if i % 2 == 0 else 10,
                                               program.library_path)
                    saves.append(ms)
            finally:
                busy = pinger.stop()
        finally:
            dragger.stop()
        # The header moved where the drags put it, and the file moved with it.
        shown = program.evaluate(HEADER)[0]
        moved = first_group_x(program.library_path) - start_stored
        if abs(shown - header[0]) > 2 or abs(moved - (shown - start_shown)) > 2:
            raise AssertionError(f"header at {shown} (dragged to {header[0]}), saved group moved"
                                 f" {moved} px, the header {shown - start_shown} px")
        return idle_times, busy, saves
    finally:
        program.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--drag-watch", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--sizes", default="16,1000,10000")
    parser.add_argument("--runs", "--rounds", dest="rounds", type=int, default=5)
    parser.add_argument("--drags", type=int, default=6, help="drags per round, 10 moves each")
    parser.add_argument("--idle", type=float, default=2.0, help="s of pinging before the drags")
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--cpus", default="2,3", help="the program's CPUs (taskset)")
    parser.add_argument("--driver-cpu", default="4")
    parser.add_argument("--pinger-cpu", default="5")
    parser.add_argument("--ping", help=argparse.SUPPRESS)
    if "--ping" in sys.argv:
        ping(sys.argv[sys.argv.index("--ping") + 1])
        return
    args = parser.parse_args()
    os.sched_setaffinity(0, {int(c) for c in args.driver_cpu.split(",")})
    scratch = tempfile.mkdtemp(prefix="vantarel-stall-")
    sizes = [int(s) for s in args.sizes.split(",")]
    templates = template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    load_before = os.getloadavg()
    results = {size: [] for size in sizes}
    try:
        libraries = {}
        for size in sizes:
            libraries[size] = os.path.join(scratch, f"{size}.json")
            marked_library(args.write_library, size, libraries[size])
        for r in range(args.rounds):
            for size in sizes[r % len(sizes):] + sizes[:r % len(sizes)]:
                results[size].append(one_round(args, templates, libraries[size],
                                               os.path.join(scratch, f"r{r}-{size}")))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    load_after = os.getloadavg()
    print(f"saving a dropped group, from a real pointer drag; {args.rounds} rounds of {args.drags}"
          f" drags x 10 moves; program on CPUs {args.cpus}; load average before"
          f" {' '.join(f'{x:.2f}' for x in load_before)}, after"
          f" {' '.join(f'{x:.2f}' for x in load_after)}")
    print(f"{'links':>7} {'mouse-up -> library.json replaced ms':>38} {'longest main-loop stall ms':>30}"
          f" {'idle: longest answer ms':>26} {'median answer ms':>17}")
    summary = {}
    for size in sizes:
        rounds = results[size]
        saves = [s for rnd in rounds for s in rnd[2]]
        stalls = [max(rnd[1]) for rnd in rounds]
        idle = [max(rnd[0]) for rnd in rounds]
        answers = [v for rnd in rounds for v in rnd[1]]
        print(f"{size:7,} {spread(saves):>38} {spread(stalls):>30} {spread(idle):>26}"
              f" {statistics.median(answers):17.2f}")
        summary[size] = {"save_median": statistics.median(saves), "save_max": max(saves),
                         "stall_median": statistics.median(stalls), "stall_max": max(stalls)}
    print(json.dumps(summary))


if __name__ == "__main__":
    main()
