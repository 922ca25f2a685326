"""Memory at rest after a block of real use, beside the floor (a bare WebKitGTK
window showing the same board page) and, where installed, xfce4-appfinder.

Each run starts the program on a generated board, uses it (link dialogs
opened and closed, find queries, `--toggle` twice), hides it, rests, then
samples RSS and PSS of all its processes. The floor and the peer are started
in the same run, the order alternating between runs, and sampled after the
same rest. Medians with min..max over the runs and the samples. Run through
run-figures.sh (its own Xvfb and D-Bus, openbox).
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
sys.path.insert(0, HERE)
from dialog_memory_figure import open_and_close  # noqa: E402
from startup_memory import memory_by_role, memory_kib  # noqa: E402
from vantarel_driver import Program, stop_process, template_folder, wait_for  # noqa: E402

ROLES = {}


def samples_of(pid, count=5, gap=1.0, who=None):
    out = []
    for _ in range(count):
        out.append(memory_kib(pid))
        time.sleep(gap)
    if who:
        ROLES.setdefault(who, []).append(memory_by_role(pid))
    return out


def query_once(program, i):
    query = "ab"[: 1 + i % 2] + str(i)
    program.evaluate("(f => { f.value = %s; f.dispatchEvent(new Event('input')); "
                     "f.value = ''; f.dispatchEvent(new Event('input')); return true })"
                     "(document.getElementById('filter'))" % json.dumps(query))


def use_program(program, rounds, use="all"):
    """`use` narrows the block to "dialogs" or "queries" (no toggles), to
    tell which part leaves what at rest."""
    lib = program.library()
    group, link = lib[0]["id"], lib[0]["links"][0]["id"]
    for i in range(rounds):
        if use == "queries":
            query_once(program, i)
            continue
        open_and_close(program, group, link)
        if use == "all":
            query_once(program, i)
    if use != "all":
        return
    for _ in range(2):
        program.run_again("--toggle")
        time.sleep(0.5)


def measure_program(args, scratch_root):
    scratch = tempfile.mkdtemp(dir=scratch_root)
    templates = template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    program = Program(args.program, scratch, templates)
    os.makedirs(program.folder, exist_ok=True)
    subprocess.run([args.write_library, str(args.groups), str(args.links), program.library_path],
                   check=True)
    program.start()
    try:
        use_program(program, args.rounds, args.use)
        program.post({"action": "hideWindow"})
        wait_for(lambda: not (w := program.window("Vantarel")) or not w["visible"],
                 what="the board to hide")
        time.sleep(args.rest)
        return samples_of(program.process.pid, who="program")
    finally:
        program.stop()


def board_page(args, scratch_root):
    """The board page filled with the same library the program shows."""
    lib = os.path.join(scratch_root, "floor-library.json")
    subprocess.run([args.write_library, str(args.groups), str(args.links), lib], check=True)
    with open(lib, encoding="utf-8") as f:
        groups = f.read()
    with open(args.board_page, encoding="utf-8") as f:
        page = f.read()
    text = json.dumps(json.loads(groups), ensure_ascii=False)
    text = text.replace("/", "\\/").replace("<", "\\u003c")
    path = os.path.join(scratch_root, "floor.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page.replace("{{GROUPS_JSON}}", text, 1))
    return path


def measure_command(command, rest, ready=None, who=None):
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        if ready:
            ready(process)
        time.sleep(rest)
        return samples_of(process.pid, who=who)
    finally:
        stop_process(process)


def first_line(process):
    if not process.stdout.readline():
        raise AssertionError("the floor ended before its page loaded")


def summary(name, samples, floor=None):
    line = f"{name:16}"
    for i, what in enumerate(("RSS", "PSS", "USS")):
        values = [s[i] / 1024 for s in samples]
        line += f"  {what} {statistics.median(values):6.1f} MiB ({min(values):.1f}..{max(values):.1f})"
    if floor:
        ratio = lambda i: statistics.median([s[i] for s in samples]) / statistics.median([s[i] for s in floor])
        line += f"  = {ratio(1):.2f}x PSS, {ratio(2):.2f}x USS of the floor"
    return line


def roles_line(name):
    """Median RSS per process role, the last sample of each run."""
    runs = ROLES.get(name, [])
    if not runs:
        return ""
    names = sorted({role for run in runs for role in run})
    parts = [f"{role} {statistics.median([run.get(role, {'rss': 0})['rss'] for run in runs]) / 1024:.1f}"
             for role in names]
    line = f"  {name} RSS by process (MiB): " + ", ".join(parts)
    # Where the web process's share lies: what a hidden page can give back
    # is its heaps (anon, heap, engine), not the mapped files.
    web = [run["web"]["kinds"] for run in runs if "web" in run]
    if web:
        kinds = ("anon", "heap", "engine")
        line += "; web " + ", ".join(
            f"{kind} {statistics.median([k.get(kind, [0, 0])[0] for k in web]) / 1024:.1f}" for kind in kinds)
    return line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--board-page", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--groups", type=int, default=4)
    parser.add_argument("--links", type=int, default=4)
    parser.add_argument("--rounds", type=int, default=20, help="dialogs and queries in the block of use")
    parser.add_argument("--use", choices=("all", "dialogs", "queries"), default="all",
                        help="the block of use: dialogs, queries and toggles, or one part")
    parser.add_argument("--rest", type=float, default=40.0, help="seconds hidden before sampling")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="vantarel-rest-")
    page = board_page(args, root)
    appfinder = shutil.which("xfce4-appfinder")
    figures = {"program": [], "floor": [], "xfce4-appfinder": []}
    try:
        for run in range(args.runs):
            print(f"load average before run {run + 1}: {open('/proc/loadavg').read().split()[:3]}",
                  flush=True)
            order = ["program", "floor", "xfce4-appfinder"]
            if run % 2:
                order.reverse()
            for who in order:
                if who == "program":
                    figures[who] += measure_program(args, root)
                elif who == "floor":
                    figures[who] += measure_command(
                        [args.floor, "--html", page, "--handler", "vantarel"], args.rest, first_line, "floor")
                elif appfinder:
                    figures[who] += measure_command([appfinder, "--disable-server"], args.rest)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    links = args.groups * args.links
    what = {"all": "dialogs and queries", "dialogs": "dialogs", "queries": "queries"}[args.use]
    print(f"memory at rest, {links} links, {args.rounds} {what} then {args.rest:.0f} s hidden,"
          f" {args.runs} paired runs x 5 samples:")
    print(summary("floor", figures["floor"]))
    print(summary("program", figures["program"], figures["floor"]))
    print(roles_line("floor"))
    print(roles_line("program"))
    if figures["xfce4-appfinder"]:
        print(summary("xfce4-appfinder", figures["xfce4-appfinder"], figures["floor"]))


if __name__ == "__main__":
    main()
