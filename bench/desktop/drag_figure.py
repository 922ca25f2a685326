"""A real pointer drag of a group, timed to the screen, at 16, 1,000 and
10,000 links, beside the same drag in a bare WebKitGTK window (the floor's
--drag page). drag_watch presses, moves and releases the pointer through
XTest; each step ends at the first look at the window (after each XDamage
report, every 2 ms besides) that shows it:
- each move: the marked header (#e0115f, set on the first group) has its
  left edge where the pointer put it: its colour 4 px inside the edge, not
  4 px outside;
- mouse-up: the first drawing after the release (the lift's shadow goes).
A move is sent once the one before is drawn and 10 ms have passed, so each
figure is one step's own latency, not a queue. Sizes and the floor take
turns round by round (the order rotates), each a fresh start with a warm-up
drag, so the figures are paired; the ratios are medians of the per-round
ratios of medians. The program runs pinned (taskset --cpus), this script
and drag_watch on --driver-cpu. In the program's page, a probe also times
each pointermove from the event to the handler and the rendering update
after the frame's callbacks (a message posted from requestAnimationFrame),
and each pointerup to the end of the next frame's update.
--perf FILE also records the web process (perf, cpu-clock) through the
drags of the largest size in the first round, one FILE.<n> per page folder,
and prints where its time went by library and the top symbols.
Run on its own Xvfb and D-Bus session (run-figures.sh --only drag does).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from vantarel_driver import (Program, descendants, process_table, stop_process,  # noqa: E402
                             template_folder, wait_for)

MAIN_WINDOW = "Shortcuts Manager"
MARK = "e0115f"
SIZES = {16: (1, 16), 1000: (50, 20), 10000: (500, 20), 50000: (500, 100)}
STEP = 8  # px per move

HEADER = """(() => {
  const h = document.querySelector('.group:not(.shell) .group-header');
  const r = h.getBoundingClientRect();
  return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
})()"""

# Page-side timings of each pointermove: event to handler, and the rendering
# update that follows the frame's callbacks.
PROBE = """(() => {
  const log = window.__drag = { input: [], update: [], up: [] };
  // a message, not a timeout: nested timeouts are held back 4 ms
  const after = (into, from) => {
    const c = new MessageChannel();
    c.port1.onmessage = () => into.push(performance.now() - from);
    c.port2.postMessage(0);
  };
  window.addEventListener('pointermove', (e) => {
    log.input.push(performance.now() - e.timeStamp);
    requestAnimationFrame(() => after(log.update, performance.now()));
  }, true);
  // the handler's own work and the next frame's update
  window.addEventListener('pointerup', () => {
    const at = performance.now();
    requestAnimationFrame(() => after(log.up, at));
  }, true);
  return true;
})()"""


class Dragger:
    def __init__(self, drag_watch, window, cpu):
        self.process = subprocess.Popen(["taskset", "-c", cpu, drag_watch, window],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.process.stdout.readline().strip() == "ready"

    def step(self, line):
        """ms from the event sent to the screen showing it, or None (5 s)."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        kind, at = self.process.stdout.readline().split()
        assert kind == "sent", kind
        answer = self.process.stdout.readline().split()
        if answer[0] == "error":
            raise AssertionError(f"drag_watch: {line}")
        return (int(answer[1]) - int(at)) / 1e6 if answer[0] == "drawn" else None

    def stop(self):
        self.process.stdin.close()
        self.process.wait()


def window_id(title):
    def found():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None
    return wait_for(found, timeout=120, what=f"the window {title}")


def drag(dragger, header, moves):
    """One drag right (or left, `moves` < 0) by |moves| steps from the header
    at `header` [left, top, width, height]: (move ms list, up ms), and the
    header's new place."""
    left, top, _, height = header
    y = top + height // 2
    x0 = left + 60
    sign = 1 if moves > 0 else -1
    dragger.step(f"down {x0} {y}")
    time.sleep(0.03)
    moved = []
    for i in range(1, abs(moves) + 1):
        edge = left + sign * i * STEP
        moved.append(dragger.step(f"move {x0 + sign * i * STEP} {y} ; {edge + 4} {y} ={MARK}"
                                  f" ; {edge - 4} {y} !{MARK}"))
        time.sleep(0.01)
    up = dragger.step(f"up {x0 + sign * abs(moves) * STEP} {y} ; damage")
    time.sleep(0.2)
    return moved, up, [left + sign * abs(moves) * STEP, top, header[2], height]


def marked_library(write_library, size, path):
    groups, links = SIZES[size]
    subprocess.run([write_library, str(groups), str(links), path], check=True)
    with open(path, "rb") as f:
        library = json.loads(f.read())
    library[0]["headerColor"] = "#" + MARK
    with open(path, "w") as f:
        json.dump(library, f)


def perf_report(data):
    """Shares by library, then the symbols above 1.5%, and the sample count."""
    def report(*extra):
        out = subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children", "-g", "none",
                              *extra], capture_output=True, text=True).stdout
        return [line for line in out.splitlines() if line and not line.startswith("#")]
    samples = [line for line in subprocess.run(
        ["perf", "report", "-i", data, "--stdio"], capture_output=True, text=True).stdout.splitlines()
        if line.startswith("# Samples")]
    return "\n".join([*samples[:1], *report("--sort", "dso", "--percent-limit", "0.5"),
                      *report("--sort", "dso,sym", "--percent-limit", "1.5")])


def program_round(args, templates, library, scratch, drags, perf=None):
    program = Program("taskset", scratch, templates)
    program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300,
                                                 what="the board page")
    os.makedirs(program.folder, exist_ok=True)
    shutil.copy(library, program.library_path)
    program.start(("-c", args.cpus, args.program))
    recorder = None
    try:
        window = window_id(MAIN_WINDOW)
        time.sleep(args.settle)
        header = program.evaluate(HEADER)
        dragger = Dragger(args.drag_watch, window, args.driver_cpu)
        try:
            _, _, header = drag(dragger, header, 10)  # warm-up
            assert program.evaluate(PROBE) is True
            if perf:
                table = process_table()
                web = [pid for pid in descendants(program.process.pid, table)
                       if table[pid][2].startswith("WebKitWebProc")]
                recorder = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-F", "2000",
                                             "-g", "-o", perf, "-p", ",".join(map(str, web))],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(0.5)
            moves, ups = [], []
            for i in range(drags):
                m, up, header = drag(dragger, header, -10 if i % 2 == 0 else 10)
                moves += m
                ups.append(up)
            page = program.evaluate("window.__drag")
        finally:
            dragger.stop()
            if recorder:
                recorder.send_signal(2)
                recorder.wait()
    finally:
        program.stop()
    return moves, ups, page


def floor_round(args, drags):
    process = subprocess.Popen(["taskset", "-c", args.cpus, args.floor, "--drag"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = window_id("Floor")
        time.sleep(args.settle)
        dragger = Dragger(args.drag_watch, window, args.driver_cpu)
        header = [20, 70, 180, 38]
        try:
            _, _, header = drag(dragger, header, 10)
            moves, ups = [], []
            for i in range(drags):
                m, up, header = drag(dragger, header, -10 if i % 2 == 0 else 10)
                moves += m
                ups.append(up)
        finally:
            dragger.stop()
    finally:
        stop_process(process)
    return moves, ups, None


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{statistics.median(values):7.1f} ({min(values):.1f}..{max(values):.1f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--drag-watch", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--sizes", default="16,1000,10000")
    parser.add_argument("--templates", action="append",
                        help="folder with main.html and the dialogs; given more than once, the"
                        " folders take turns in each round (default: the built ones beside the"
                        " program)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--drags", type=int, default=4, help="drags per round, 10 moves each")
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--cpus", default="2,3", help="the program's CPUs (taskset)")
    parser.add_argument("--driver-cpu", default="4")
    parser.add_argument("--perf", metavar="FILE", help="record the web process at the largest size")
    args = parser.parse_args()
    os.sched_setaffinity(0, {int(c) for c in args.driver_cpu.split(",")})
    scratch = tempfile.mkdtemp(prefix="vantarel-drag-")
    sizes = [int(s) for s in args.sizes.split(",")]
    pages = args.templates or [template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)]
    names = [(page, size) for page in pages for size in sizes] + [(None, "floor")]
    load_before = os.getloadavg()
    results = {name: [] for name in names}
    try:
        libraries = {}
        for size in sizes:
            libraries[size] = os.path.join(scratch, f"{size}.json")
            marked_library(args.write_library, size, libraries[size])
        for r in range(args.rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for page, size in order:
                if size == "floor":
                    results[page, size].append(floor_round(args, args.drags))
                    continue
                perf = (f"{args.perf}.{pages.index(page)}" if args.perf and size == max(sizes)
                        and r == 0 else None)
                results[page, size].append(program_round(
                    args, page, libraries[size],
                    os.path.join(scratch, f"r{r}-{pages.index(page)}-{size}"), args.drags, perf))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    load_after = os.getloadavg()
    print(f"pointer drag of a group, on screen; {args.rounds} paired rounds of {args.drags} drags"
          f" x 10 moves; program on CPUs {args.cpus}; load average before"
          f" {' '.join(f'{x:.2f}' for x in load_before)}, after"
          f" {' '.join(f'{x:.2f}' for x in load_after)}")

    def ratio(name, base, which):
        per = []
        for a, b in zip(results[name], results[base]):
            va = [v for v in a[which] if v is not None]
            vb = [v for v in b[which] if v is not None]
            if va and vb:
                per.append(statistics.median(va) / statistics.median(vb))
        return f"{statistics.median(per):.2f}x ({min(per):.2f}..{max(per):.2f})" if per else "-"

    for page in [*pages, None]:
        if page:
            print(f"templates {page}")
        print(f"{'':8} {'each move -> drawn ms':>28} {'mouse-up -> drawn ms':>28}"
              f" {'lost':>5} {'page: input ms':>22} {'page: update ms':>22} {'page: up ms':>22}")
        for name in [n for n in names if n[0] == page]:
            moves = [m for rnd in results[name] for m in rnd[0]]
            ups = [u for rnd in results[name] for u in rnd[1]]
            lost = sum(v is None for v in moves + ups)
            probes = [rnd[2] for rnd in results[name] if rnd[2]]
            inputs = [v for p in probes for v in p["input"]]
            updates = [v for p in probes for v in p["update"]]
            page_ups = [v for p in probes for v in p["up"]]
            print(f"{str(name[1]):8} {spread(moves):>28} {spread(ups):>28} {lost:5}"
                  f" {spread(inputs) if probes else '-':>22} {spread(updates) if probes else '-':>22}"
                  f" {spread(page_ups) if probes else '-':>22}")
        base = (page, sizes[0])
        for name in [n for n in names if n[0] == page and n != base] if page else []:
            print(f"{name[1]} / {sizes[0]} links, paired: move {ratio(name, base, 0)},"
                  f" up {ratio(name, base, 1)}")
        if page:
            print(f"floor / {sizes[0]} links, paired: move {ratio((None, 'floor'), base, 0)},"
                  f" up {ratio((None, 'floor'), base, 1)}")
    for index, page in enumerate(pages if args.perf else []):
        print(f"web process at {max(sizes)} links through {args.drags} drags, templates {page},"
              f" perf cpu-clock:")
        print(perf_report(f"{args.perf}.{index}"))


if __name__ == "__main__":
    main()
