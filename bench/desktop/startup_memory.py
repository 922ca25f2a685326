"""Start-to-board-drawn time, memory and idle CPU of the program next to the
floor (a bare WebKitGTK window loading a one-line page that posts one
message), in one run, alternating. Run through run-figures.sh (its own Xvfb
and D-Bus)."""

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
from vantarel_driver import descendants, open_request, read_line, stop_process, template_folder  # noqa: E402

def memory_kib(root):
    """(RSS, PSS, USS) in KiB over the process and its descendants. USS, the
    pages only these processes hold, does not move with what other programs
    on the machine share with them, as PSS does."""
    totals = [0, 0, 0]
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    key, _, rest = line.partition(":")
                    if key == "Rss":
                        totals[0] += int(rest.split()[0])
                    elif key == "Pss":
                        totals[1] += int(rest.split()[0])
                    elif key in ("Private_Clean", "Private_Dirty"):
                        totals[2] += int(rest.split()[0])
        except OSError:
            pass
    return tuple(totals)


# The role of a process under the program, from its command name (cut to 15
# characters by the kernel).
ROLES = (("WebKitWebProces", "web"), ("WebKitNetworkPr", "network"))
# Anonymous mappings at least this large are reservations the web engine's
# allocators carve their heaps from (the JavaScript heap among them).
RESERVATION_KIB = 1 << 20


def process_role(pid, root):
    if pid == root:
        return "ui"
    try:
        with open(f"/proc/{pid}/comm") as f:
            name = f.read().strip()
    except OSError:
        return "other"
    return next((role for prefix, role in ROLES if name.startswith(prefix)), "other")


def mapping_kind(name, size_kib):
    if name == "[heap]":
        return "heap"
    if not name:
        return "engine" if size_kib >= RESERVATION_KIB else "anon"
    if name.startswith("[stack"):
        return "stack"
    if name.startswith("/memfd:") or name.startswith("/dev/") or "(deleted)" in name:
        return "shared"
    if name.startswith("/"):
        return "file"
    return "other"


def mapping_memory(pid):
    """{kind: [RSS, PSS]} in KiB of one process' mappings (see mapping_kind);
    empty when the process is gone."""
    kinds = {}
    current = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                first = line.split(None, 1)[0]
                if "-" in first and not first.endswith(":"):
                    fields = line.split(None, 5)
                    start, end = (int(x, 16) for x in fields[0].split("-"))
                    name = fields[5].strip() if len(fields) > 5 else ""
                    current = kinds.setdefault(mapping_kind(name, (end - start) // 1024), [0, 0])
                elif first == "Rss:":
                    current[0] += int(line.split()[1])
                elif first == "Pss:":
                    current[1] += int(line.split()[1])
    except OSError:
        return {}
    return kinds


def memory_by_role(root):
    """{role: {"rss", "pss", "kinds": {kind: [RSS, PSS]}}} in KiB, for the
    program (ui) and each kind of process below it, summed per role."""
    roles = {}
    for pid in descendants(root):
        kinds = mapping_memory(pid)
        if not kinds:
            continue
        entry = roles.setdefault(process_role(pid, root), {"rss": 0, "pss": 0, "kinds": {}})
        for kind, (rss, pss) in kinds.items():
            entry["rss"] += rss
            entry["pss"] += pss
            total = entry["kinds"].setdefault(kind, [0, 0])
            total[0] += rss
            total[1] += pss
    return roles


def cpu_ticks(root):
    total = 0
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def thread_cpu_ns(root):
    """{(pid, tid): CPU ns} of every thread of the process and its
    descendants (schedstat: exact, where clock ticks only sample)."""
    times = {}
    for pid in descendants(root):
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    times[(pid, task)] = int(f.read().split()[0])
            except OSError:
                pass
    return times


def idle_cpu_ms(root, seconds):
    """(CPU ms used in the window by the threads alive at its end, new ones
    counted whole; threads that ended in between, whose time went with them)."""
    before = thread_cpu_ns(root)
    assert before, f"process {root} has no threads to measure"
    time.sleep(seconds)
    after = thread_cpu_ns(root)
    used = sum(ns - before.get(thread, 0) for thread, ns in after.items())
    return used / 1e6, len(before.keys() - after.keys())


def settle_and_measure(pid, settle, idle):
    time.sleep(settle)
    rss, pss, _ = memory_kib(pid)
    return rss, pss, idle_cpu_ms(pid, idle)[0]


def run_floor(exe, settle, idle):
    start = time.time_ns()
    process = subprocess.Popen([exe], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = process.stdout.readline().decode().split()
    loaded = (int(line[1]) - start) / 1e6
    figures = settle_and_measure(process.pid, settle, idle)
    stop_process(process)
    return (loaded, *figures)


# The floor's end point is its inline script running; the board's like point
# is the end of parsing (domInteractive), when its inline script has drawn
# the groups. The load event, which the floor never waits for, is reported
# beside it. Both are the page's own wall-clock stamps (ms), read once the
# load event is over, so no polling runs while the program starts.
PAGE_TIMES = ("performance.timing.loadEventEnd > 0 && !!document.querySelector('section.group')"
              " ? [performance.timing.domInteractive, performance.timing.loadEventEnd] : null")


def page_value(path, script):
    """The script's result in the board page, or None while it cannot answer."""
    try:
        with open_request(path, "board", script) as s:
            return json.loads(read_line(s))
    except (OSError, ValueError):
        return None


def run_program(exe, templates, settle, idle):
    scratch = tempfile.mkdtemp(prefix="vantarel-bench-")
    sock = os.path.join(scratch, "test.sock")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               VANTAREL_RESOURCES=templates, VANTAREL_TEST_SOCKET=sock)
    start = time.time_ns()
    process = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(0.3)  # nothing to ask before the program is up
    while not isinstance(times := page_value(sock, PAGE_TIMES), list):
        time.sleep(0.05)
    drawn, complete = ((stamp * 1e6 - start) / 1e6 for stamp in times)
    figures = settle_and_measure(process.pid, settle, idle)
    stop_process(process)
    shutil.rmtree(scratch, ignore_errors=True)
    return (drawn, *figures, complete)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--templates", help="folder with the page templates "
                        "(default: the built ones beside the program)")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--settle", type=float, default=2.0)
    parser.add_argument("--idle", type=float, default=10.0)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="vantarel-bench-templates-")
    # the build puts the board page together; the program finds it beside itself
    templates = args.templates or template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)

    results = {"floor": [], "vantarel": []}
    run_floor(args.floor, 0.1, 0.1)  # warm the file cache for both
    run_program(args.program, templates, 0.1, 0.1)
    for _ in range(args.runs):
        results["floor"].append(run_floor(args.floor, args.settle, args.idle))
        results["vantarel"].append(run_program(args.program, templates, args.settle, args.idle))

    print(f"{'':10} {'start→drawn ms (median, min..max)':>36} {'RSS MiB':>9} {'PSS MiB':>9}"
          f" {'idle CPU ms (median, max)':>26}")
    medians = {}
    for name, rows in results.items():
        loaded = [r[0] for r in rows]
        rss = statistics.median(r[1] for r in rows) / 1024
        pss = statistics.median(r[2] for r in rows) / 1024
        cpu = [r[3] for r in rows]
        medians[name] = (statistics.median(loaded), rss, pss)
        print(f"{name:10} {statistics.median(loaded):20.1f} ({min(loaded):.1f}..{max(loaded):.1f})"
              f" {rss:9.1f} {pss:9.1f} {statistics.median(cpu):16.1f} {max(cpu):8.1f}")
    f, v = medians["floor"], medians["vantarel"]
    print(f"ratio      start {v[0] / f[0]:.2f}x   RSS {v[1] / f[1]:.2f}x   PSS {v[2] / f[2]:.2f}x")
    complete = [r[4] for r in results["vantarel"]]
    print(f"vantarel load event (median, min..max): {statistics.median(complete):.1f}"
          f" ({min(complete):.1f}..{max(complete):.1f}) ms,"
          f" {statistics.median(complete) / f[0]:.2f}x the floor's end point")
    print(json.dumps({"templates": templates, "runs": args.runs, "raw": results}))
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
