"""Interaction figures of the resident program, as medians over several runs:
shortcut to window mapped, "click" to child process, "editLink" to dialog
page loaded, a group move to library.json replaced (10,000-link library),
and CPU used while idle. Run through run-figures.sh (its own Xvfb and D-Bus).

What each figure spans:
- shortcut: from just before `xdotool key` starts to the X server's MapNotify
  for the main window (seen by map_watch); xdotool's own start (a process
  and an X connection) is inside the figure.
- message figures start at the page's postMessage call (its wall clock,
  performance.timeOrigin + performance.now()) and end when this script sees
  the effect, polling every 0.2 ms or so: a new child of the program's main
  thread in /proc; library.json's new inode. The dialog figure ends at the
  dialog page's own load event (performance.timing.loadEventEnd, whole ms).
- idle CPU: all the program's processes and threads, once start-up work has
  died down (the settle time is printed), in three back-to-back windows of
  --idle seconds, from schedstat; the first still holds WebKit's deferred
  clean-up of the interactions before it. Threads that end within a window
  are not counted (their number is shown).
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
from startup_memory import cpu_ticks, idle_cpu_ms  # noqa: E402
from vantarel_driver import (Program, open_request, read_line, template_folder,  # noqa: E402
                             wait_for)

MAIN_WINDOW = "Shortcuts Manager"
POST = "window.webkit.messageHandlers.vantarel.postMessage"


def send(program, script):
    """Sends a script to the page without waiting for its answer, so the
    caller can watch for the effect at once; read the answer with answer()."""
    return open_request(program.socket_path, "board", script)


def answer(s):
    text = read_line(s)
    s.close()
    return json.loads(text)


def post_stamped(program, body):
    """Posts `body` from the board page; gives the socket whose answer is the
    page's wall-clock time of the post, in ns."""
    script = (f"(() => {{ const at = performance.timeOrigin + performance.now();"
              f" {POST}({json.dumps(body)}); return Math.round(at * 1e6); }})()")
    return send(program, script)


def spin_until(condition, what, timeout=10.0):
    """Polls closely, for effects that take a few milliseconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        # Leaves the second core to the program rather than spinning on it.
        time.sleep(0.0002)


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return set(f.read().split())
    except OSError:
        return set()


def shortcut_figures(program, map_watch, runs):
    window = subprocess.run(["xdotool", "search", "--name", f"^{MAIN_WINDOW}$"],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    watcher = subprocess.Popen([map_watch, window], stdout=subprocess.PIPE, text=True)
    assert watcher.stdout.readline().strip() == "ready"

    def next_event(kind):
        while True:
            name, at = watcher.stdout.readline().split()
            if name == kind:
                return int(at)

    shown = []
    for _ in range(runs):
        subprocess.run(["xdotool", "key", "super+shift+l"], check=True, timeout=10)
        next_event("unmap")
        time.sleep(0.2)
        start = time.monotonic_ns()
        subprocess.run(["xdotool", "key", "super+shift+l"], check=True, timeout=10)
        shown.append((next_event("map") - start) / 1e6)
        time.sleep(0.2)
    watcher.terminate()
    watcher.wait()
    return shown


def click_figures(program, stamp_file, runs, link_id="L1"):
    """Also splits off the message's trip to the handler: its first "DEBUG:"
    line (flushed at once) landing in the program's output file."""
    handled, forked, ran = [], [], []
    for _ in range(runs):
        if os.path.exists(stamp_file):
            os.unlink(stamp_file)
        before = children(program.process.pid)
        output_size = os.path.getsize(program.output)
        s = post_stamped(program, {"action": "click", "linkId": link_id})
        spin_until(lambda: os.path.getsize(program.output) > output_size, "the DEBUG line")
        written = time.time_ns()
        spin_until(lambda: children(program.process.pid) - before, "the child process")
        seen = time.time_ns()
        posted = answer(s)
        handled.append((written - posted) / 1e6)
        forked.append((seen - posted) / 1e6)
        wait_for(lambda: os.path.exists(stamp_file) and open(stamp_file).read().strip(),
                 what="the link's time stamp")
        with open(stamp_file) as f:
            ran.append((int(f.read()) - posted) / 1e6)
        time.sleep(0.2)
    return handled, forked, ran


def dialog_figures(program, runs):
    ready = ("!window.oldDialog && document.readyState == 'complete' && !!document.body"
             " && document.body.childElementCount > 0")
    loaded = []
    for _ in range(runs):
        s = post_stamped(program, {"action": "editLink", "groupId": "G1", "linkId": "L1"})
        posted = answer(s)

        def page_loaded():
            try:
                return program.evaluate(ready, "dialog") is True
            except (RuntimeError, OSError, ValueError):
                return False

        spin_until(page_loaded, "the dialog page")
        load_end_ms = program.evaluate("performance.timing.loadEventEnd", "dialog")
        loaded.append(load_end_ms - posted / 1e6)
        program.evaluate("window.oldDialog = true", "dialog")
        program.post({"action": "cancel"}, target="dialog")
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="the dialog to close")
        time.sleep(0.2)
    return loaded


def save_figures(program, group_id, runs):
    saved = []
    for run in range(runs):
        before = os.stat(program.library_path).st_ino
        x = 100 + run % 2 * 40
        s = post_stamped(program, {"action": "moveGroup", "groupId": group_id,
                                   "x": x, "y": 60})

        def replaced():
            try:
                return os.stat(program.library_path).st_ino != before
            except FileNotFoundError:  # between unlink and rename, if ever
                return False

        spin_until(replaced, "library.json to be replaced")
        seen = time.time_ns()
        saved.append((seen - answer(s)) / 1e6)
        time.sleep(0.3)
    first = program.library()[0]
    assert (first["id"], first["x"], first["y"]) == (group_id, x, 60), first
    return saved


def settle(program, limit=60.0):
    """Waits until a whole second passes with at most one clock tick used
    (start-up layout of a large board runs for seconds); gives the wait in s."""
    start = time.monotonic()
    while time.monotonic() - start < limit:
        before = cpu_ticks(program.process.pid)
        time.sleep(1.0)
        if cpu_ticks(program.process.pid) - before <= 1:
            break
    return time.monotonic() - start


def idle_windows(program, seconds, count=3):
    """CPU ms of `count` back-to-back windows, and how many threads ended."""
    windows = [idle_cpu_ms(program.process.pid, seconds) for _ in range(count)]
    return [used for used, _ in windows], sum(ended for _, ended in windows)


def start(exe, scratch, templates, library_bytes, extra_env=None):
    program = Program(exe, scratch, templates, extra_env)
    os.makedirs(program.folder, exist_ok=True)
    with open(program.library_path, "wb") as f:
        f.write(library_bytes)
    program.start()
    return program


def in_order(values):
    return ", ".join(f"{value:.1f}" for value in values)


def row(name, values, target, unit="ms"):
    if not values:
        return f"{name:52} {'-':>9}"
    return (f"{name:52} {statistics.median(values):9.2f} {min(values):9.2f} {max(values):9.2f}"
            f" {len(values):4} {unit:>3}  {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--map-watch", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle", type=float, default=10.0)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="vantarel-figures-")
    # the build puts the board page together; the program finds it beside itself
    templates = template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    stamp = os.path.join(scratch, "clicked")
    # An application started through its desktop entry (GIO), stamping its start.
    entry_stamp = os.path.join(scratch, "entry-started")
    data = os.path.join(scratch, "data")
    os.makedirs(os.path.join(data, "applications"))
    stamper = os.path.join(scratch, "stamp-entry.sh")
    with open(stamper, "w") as f:
        f.write(f"#!/bin/sh\ndate +%s%N > '{entry_stamp}'\n")
    os.chmod(stamper, 0o755)
    with open(os.path.join(data, "applications", "vantarel-bench-stamp.desktop"), "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName=Stamp\nExec={stamper}\n")
    small = [{"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 200, "h": 250,
              "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "🚀", "collapsed": False,
              "links": [{"id": "L1", "title": "Stamp", "icon": "⏱️", "color": "#3b82f6",
                         "actionType": "Shell", "payload": f"date +%s%N > '{stamp}'"},
                        {"id": "L2", "title": "Entry", "icon": "⏱️", "color": "#3b82f6",
                         "actionType": "App", "payload": "vantarel-bench-stamp"}]}]
    lines = []
    program = start(args.program, os.path.join(scratch, "small"), templates,
                    json.dumps(small).encode(), {"XDG_DATA_HOME": data})
    try:
        settled_small = settle(program)
        shown = shortcut_figures(program, args.map_watch, args.runs)
        handled, forked, ran = click_figures(program, stamp, args.runs)
        _, entry_forked, entry_ran = click_figures(program, entry_stamp, args.runs, "L2")
        loaded = dialog_figures(program, args.runs)
        settled_small += settle(program)
        idle_small, ended_small = idle_windows(program, args.idle)
    finally:
        program.stop()
    lines += [row("shortcut pressed -> main window mapped", shown, "target < 50 ms"),
              row("\"click\" posted -> child process forked", forked, "target < 5 ms"),
              row("  of which: posted -> handler's first DEBUG line", handled, "(for reference)"),
              row("\"click\" posted -> command running (login shell)", ran, "(for reference)"),
              row("\"click\" App link posted -> child forked (GIO)", entry_forked, "target < 5 ms"),
              row("\"click\" App link posted -> program running", entry_ran, "(for reference)"),
              row("\"editLink\" posted -> dialog page load event", loaded, "target < 150 ms")]

    big_file = os.path.join(scratch, "big.json")
    subprocess.run([args.write_library, "500", "20", big_file], check=True)
    with open(big_file, "rb") as f:
        big = f.read()
    program = start(args.program, os.path.join(scratch, "big"), templates, big)
    try:
        settled_big = settle(program)
        saved = save_figures(program, program.library()[0]["id"], args.runs)
        settled_big += settle(program)
        idle_big, ended_big = idle_windows(program, args.idle)
    finally:
        program.stop()
    lines += [row("\"moveGroup\" posted -> library.json replaced (10,000 links)", saved,
                  "target < 15 ms"),
              row(f"idle CPU per {args.idle:.0f} s window, one group (all processes)",
                  idle_small, f"target 0; in order {in_order(idle_small)}; settled after"
                  f" {settled_small:.0f} s, {ended_small} threads ended", "ms"),
              row(f"idle CPU per {args.idle:.0f} s window, 10,000 links (all processes)",
                  idle_big, f"target 0; in order {in_order(idle_big)}; settled after"
                  f" {settled_big:.0f} s, {ended_big} threads ended", "ms")]

    print(f"{'':52} {'median':>9} {'min':>9} {'max':>9} {'runs':>4}")
    print("\n".join(lines))
    print(json.dumps({"shortcut": shown, "handled": handled, "forked": forked, "ran": ran,
                      "entry_forked": entry_forked, "entry_ran": entry_ran,
                      "dialog": loaded, "save": saved, "idle_ms": [idle_small, idle_big],
                      "library_bytes": len(big)}))
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
