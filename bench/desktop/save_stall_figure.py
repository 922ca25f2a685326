"""How long the program's main loop stands still while a burst of drags is
saved: the board page posts 100 "moveGroup" messages, one every --interval
ms (a group dropped again and again), while this script keeps asking the
test socket for the window list and times each answer. The socket is served
by the main loop, so an answer late by N ms means the loop was busy for
about N ms (each answer costs ~0.2 ms on its own: see the idle row). Reports
median, 99th percentile, max and the answers over 4 ms at each library size
(the idle row shows what the machine's load alone gives), and checks the
last position reached library.json. Run on its own Xvfb and D-Bus session:
  scripts/virtual-screen.sh dbus-run-session -- python3 bench/desktop/save_stall_figure.py \
      --program build/src/platform/gtk/vantarel --write-library build/bench/desktop/write_library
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
from interaction_figures import settle  # noqa: E402
from vantarel_driver import Program, open_request, read_line, template_folder, wait_for  # noqa: E402

POST = "window.webkit.messageHandlers.vantarel.postMessage"


class Pinger:
    """Asks the main loop for the window list back to back, from a process of
    its own: a thread here would wait for this script's interpreter lock
    (held for hundreds of ms while it parses a 50,000-link library.json, and
    for up to 5 ms at each switch), and those waits would be counted as the
    program's. Gives each answer's round trip in ms."""

    def __init__(self, socket_path):
        self.process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--ping", socket_path],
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


def burst(program, group_id, drags, interval_ms):
    """Posts `drags` moves from the page, spaced out by the page's own timer;
    gives the last position."""
    script = (f"(() => {{ let n = 0; window.burstDone = false;"
              f" const t = setInterval(() => {{ n++;"
              f" {POST}({{action: 'moveGroup', groupId: {json.dumps(group_id)},"
              f" x: 100 + n % 7 * 10, y: 60 + n}});"
              f" if (n >= {drags}) {{ clearInterval(t); window.burstDone = true; }} }},"
              f" {interval_ms}); return true; }})()")
    program.evaluate(script)
    return 100 + drags % 7 * 10, 60 + drags


def measure(program, drags, interval_ms, idle_seconds):
    group_id = program.library()[0]["id"]
    idle = Pinger(program.socket_path)
    time.sleep(idle_seconds)
    idle_times = idle.stop()
    pinger = Pinger(program.socket_path)
    x, y = burst(program, group_id, drags, interval_ms)
    wait_for(lambda: program.evaluate("window.burstDone") is True, timeout=120, interval=0.2,
             what="the burst")

    def saved():
        # Only the first group is decoded: parsing the whole file here would
        # take a core from the program while it is being measured.
        try:
            with open(program.library_path, "rb") as f:
                head = f.read(1 << 16).decode("utf-8", "ignore").lstrip()
            first, _ = json.JSONDecoder().raw_decode(head[1:].lstrip())
        except (OSError, ValueError, IndexError):
            return False
        return (first["x"], first["y"]) == (x, y)

    wait_for(saved, timeout=120, interval=0.05, what="the last move in library.json")
    time.sleep(0.5)  # the file watch settles 200 ms after the last write
    return idle_times, pinger.stop()


def row(name, values):
    slow = sum(1 for v in values if v > 4)
    p99 = sorted(values)[int(len(values) * 0.99)]
    return (f"{name:40} {statistics.median(values):8.2f} {p99:8.2f} {max(values):8.2f}"
            f" {len(values):6} {slow:6}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--sizes", default="16,1000,10000,50000")
    parser.add_argument("--drags", type=int, default=100)
    parser.add_argument("--interval", type=int, default=20, help="ms between drags")
    parser.add_argument("--idle", type=float, default=2.0)
    parser.add_argument("--ping", help=argparse.SUPPRESS)
    if "--ping" in sys.argv:
        ping(sys.argv[sys.argv.index("--ping") + 1])
        return
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="vantarel-stall-")
    templates = template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    print(f"{'ms, main-loop answer during the burst':40} {'median':>8} {'p99':>8} {'max':>8}"
          f" {'pings':>6} {'> 4 ms':>6}"
          f"   ({args.drags} drags, one per {args.interval} ms; target max <= 4 ms)")
    results = {}
    try:
        for links in (int(size) for size in args.sizes.split(",")):
            groups, per_group = (1, links) if links < 20 else (links // 20, 20)
            folder = os.path.join(scratch, str(links))
            library = os.path.join(scratch, f"{links}.json")
            subprocess.run([args.write_library, str(groups), str(per_group), library], check=True)
            program = Program(args.program, folder, templates)
            os.makedirs(program.folder, exist_ok=True)
            shutil.copyfile(library, program.library_path)
            program.start()
            try:
                settle(program)
                idle, busy = measure(program, args.drags, args.interval, args.idle)
            finally:
                program.stop()
            print(row(f"{links:,} links, idle", idle))
            print(row(f"{links:,} links, during the burst", busy), flush=True)
            results[links] = {"idle_median": statistics.median(idle), "idle_max": max(idle),
                              "median": statistics.median(busy), "max": max(busy)}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(json.dumps(results))


if __name__ == "__main__":
    main()
