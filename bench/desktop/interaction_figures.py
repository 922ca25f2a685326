"""Interaction figures of the resident program, as medians over several runs:
shortcut to window mapped, "click" to child process, "editLink" to dialog
page loaded, a group move to library.json replaced (10,000-link library),
and CPU used while idle. Run through run-figures.sh (its own Xvfb and D-Bus).

What each figure spans:
- shortcut: from just before map_watch, already running and connected,
  sends the chord through XTest, to the window being ready to type in: the
  last of the X server's MapNotify, the X input focus entering the window
  (both seen by map_watch) and the board page reporting that it has the
  focus with the find box as its active element (a focus listener's wall
  clock, performance.timeOrigin + performance.now()). Before each hide the
  page's focus is moved off the find box, so the show path must put it back.
- message figures start at the page's postMessage call (its wall clock,
  performance.timeOrigin + performance.now()) and end when this script sees
  the effect, polling every 0.2 ms or so: a new child of the program's main
  thread in /proc; library.json's new inode. The dialog figure ends when this
  script first sees the dialog's title field hold the link's title. The
  first dialog loads its page; later ones fill the kept page again (no new
  load event): the two are reported apart.
- idle CPU: all the program's processes and threads, once start-up work has
  died down (the settle time is printed), in three back-to-back windows of
  --idle seconds, from schedstat; the first still holds WebKit's deferred
  clean-up of the interactions before it. Threads that end within a window
  are not counted (their number is shown).
"""

import argparse
import json
import os
import queue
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


# Logs, in wall-clock ms, each moment the page or the find box gets the focus,
# with whether the page then has the focus and the find box is active.
FOCUS_PROBE = """(() => {
  const f = document.getElementById('filter');
  if (!window.__shown) {
    const log = window.__shown = [];
    const stamp = () => log.push([performance.timeOrigin + performance.now(),
                                  document.hasFocus(), document.activeElement === f]);
    window.addEventListener('focus', (e) => { if (e.target === window) stamp(); });
    f.addEventListener('focus', stamp);
  }
  window.__shown.length = 0;
  if (document.activeElement) document.activeElement.blur();
  return document.activeElement !== f;
})()"""


class Watcher:
    """map_watch on one window: presses chords and gives its stamped events."""

    def __init__(self, map_watch, window):
        self.process = subprocess.Popen([map_watch, window], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.events = queue.Queue()
        assert self.process.stdout.readline().strip() == "ready"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            name, at = line.split(maxsplit=1)
            self.events.put((name, int(at) if name != "error" else at))

    def press(self, chord):
        self.process.stdin.write(f"key {chord}\n")
        self.process.stdin.flush()

    def until(self, wanted, timeout=5.0):
        """{kind: first ns} of the kinds in `wanted` (others are dropped),
        waiting at most `timeout` s for all of them."""
        seen, deadline = {}, time.monotonic() + timeout
        while set(wanted) - set(seen):
            try:
                name, at = self.events.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if name == "error":
                raise AssertionError(f"map_watch: {at}")
            if name in wanted:
                seen.setdefault(name, at)
        return seen

    def after_press(self, timeout=5.0):
        """First ns of map, focusin and drawn (after the map) following the
        next "sent", and that "sent"; waits at most `timeout` s for all."""
        wanted = {"sent", "map", "focusin", "drawn"}
        seen, deadline = {}, time.monotonic() + timeout
        while wanted - set(seen):
            try:
                name, at = self.events.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if name == "error":
                raise AssertionError(f"map_watch: {at}")
            if name == "sent":
                seen = {"sent": at}
            elif "sent" in seen and name in wanted and (name != "drawn" or "map" in seen):
                seen.setdefault(name, at)
        return seen

    def stop(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait()


def shortcut_figures(program, map_watch, runs, chord="super+shift+l", hidden=0.2):
    """(mapped, X focus, first drawn, ready) spans in ms, and how many runs
    never had the find box focused within 3 s; the window stays hidden
    `hidden` s each time."""
    window = subprocess.run(["xdotool", "search", "--name", f"^{MAIN_WINDOW}$"],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    watcher = Watcher(map_watch, window)
    clock_offset = time.time_ns() - time.monotonic_ns()
    mapped, focused, drawn, ready, unfocused = [], [], [], [], 0
    try:
        for _ in range(runs):
            assert program.evaluate(FOCUS_PROBE) is True
            watcher.press(chord)
            assert "unmap" in watcher.until({"unmap"}), "the shortcut did not hide the window"
            time.sleep(hidden)
            watcher.press(chord)
            seen = watcher.after_press()
            assert "map" in seen, "the shortcut did not show the window"
            sent = seen["sent"]

            def page_focused():
                for at_ms, has_focus, on_find in program.evaluate("window.__shown"):
                    if has_focus and on_find:
                        return round(at_ms * 1e6) - clock_offset
                return None

            try:
                page = wait_for(page_focused, timeout=3.0, interval=0.02,
                                what="the find box to have the focus")
            except AssertionError:
                page = None
            mapped.append((seen["map"] - sent) / 1e6)
            if "drawn" in seen:
                drawn.append((seen["drawn"] - sent) / 1e6)
            if "focusin" in seen:
                focused.append((seen["focusin"] - sent) / 1e6)
            if page is None or "focusin" not in seen:
                unfocused += 1
            else:
                ready.append((max(seen["map"], seen["focusin"], page) - sent) / 1e6)
            time.sleep(0.2)
    finally:
        watcher.stop()
    return mapped, focused, drawn, ready, unfocused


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
    # The page of a closed dialog is kept and filled again for the next one:
    # its title field, marked between dialogs, tells the new dialog is shown.
    ready = ("document.readyState == 'complete'"
             " && (t => !!t && t.value != '(seen)')(document.getElementById('title'))")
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
        loaded.append((time.time_ns() - posted) / 1e6)
        program.evaluate("document.getElementById('title').value = '(seen)'", "dialog")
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
    # a big board, or a busy machine, takes longer than a test allows
    program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300,
                                                 what="the board page")
    os.makedirs(program.folder, exist_ok=True)
    with open(program.library_path, "wb") as f:
        f.write(library_bytes)
    program.start()
    return program


def load_text(load):
    return "/".join(f"{value:.2f}" for value in load)


def in_order(values):
    return ", ".join(f"{value:.1f}" for value in values)


def row(name, values, target, unit="ms"):
    if not values:
        return f"{name:52} {'-':>9} {'-':>9} {'-':>9} {0:4}      {target}"
    return (f"{name:52} {statistics.median(values):9.2f} {min(values):9.2f} {max(values):9.2f}"
            f" {len(values):4} {unit:>3}  {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--map-watch", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--shortcut-only", action="store_true",
                        help="only the shortcut figure (no clicks, dialogs, saves, idle)")
    parser.add_argument("--hidden", type=float, default=0.2,
                        help="s hidden before each shortcut shows the window (past"
                        " VANTAREL_REST_SECONDS, each show follows a rest)")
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
        load = os.getloadavg()
        shown, x_focus, x_drawn, typable, unfocused = shortcut_figures(
            program, args.map_watch, args.runs, hidden=args.hidden)
        lines += [
            row("shortcut (XTest) -> window mapped and find box focused", typable,
                f"target < 20 ms; {unfocused} runs never focused; load {load_text(load)}"),
            row("  shortcut -> window mapped (MapNotify)", shown, "(for reference)"),
            row("  shortcut -> X input focus in the window", x_focus, "(for reference)"),
            row("  shortcut -> first drawing after the map (XDamage)", x_drawn,
                "(compare: Wayland first frame committed)")]
        if args.shortcut_only:
            print(f"{'':52} {'median':>9} {'min':>9} {'max':>9} {'runs':>4}")
            print("\n".join(lines))
            print(json.dumps({"shortcut_ready": typable, "shortcut_x_focus": x_focus,
                              "shortcut_x_drawn": x_drawn, "shortcut": shown, "loadavg": load}))
            shutil.rmtree(scratch, ignore_errors=True)
            return
        handled, forked, ran = click_figures(program, stamp, args.runs)
        _, entry_forked, entry_ran = click_figures(program, entry_stamp, args.runs, "L2")
        loaded = dialog_figures(program, args.runs)
        settled_small += settle(program)
        idle_small, ended_small = idle_windows(program, args.idle)
    finally:
        program.stop()
    lines += [row("\"click\" posted -> child process forked", forked, "target < 5 ms"),
              row("  of which: posted -> handler's first DEBUG line", handled, "(for reference)"),
              row("\"click\" posted -> command running (login shell)", ran, "(for reference)"),
              row("\"click\" App link posted -> child forked (GIO)", entry_forked, "target < 5 ms"),
              row("\"click\" App link posted -> program running", entry_ran, "(for reference)"),
              row("\"editLink\" posted -> first dialog's page loaded", loaded[:1], "target < 150 ms"),
              row("\"editLink\" posted -> kept page filled again", loaded[1:], "target < 150 ms")]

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
    print(json.dumps({"shortcut_ready": typable, "shortcut_x_focus": x_focus,
                      "shortcut_x_drawn": x_drawn, "shortcut": shown, "handled": handled, "forked": forked, "ran": ran,
                      "entry_forked": entry_forked, "entry_ran": entry_ran,
                      "dialog": loaded, "save": saved, "idle_ms": [idle_small, idle_big],
                      "library_bytes": len(big)}))
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
