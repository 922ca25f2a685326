"""The global shortcut on Wayland: the desktop portal's Activated signal to the
main window on screen, as medians over several runs. Starts its own headless
weston, logging its timeline; run inside a D-Bus session (run-figures.sh).

What the figures span:
- they start when the stand-in portal (fake_portal) emits Activated: its
  CLOCK_MONOTONIC just before the emission;
- "mapped" ends at weston's first core_commit_damage of the main window's
  new surface (a hidden GTK window gets a new surface when shown): the
  moment the compositor maps the window, as the X server's MapNotify is in
  the X11 figure. Wayland has no map request: a toplevel is mapped by
  committing its first frame, so this span also holds drawing that frame,
  which the X11 MapNotify does not; the X11 figure's "first drawing after
  the map" (XDamage) is the span to set it beside;
- "mapped and find box focused" also waits for the board page to have the
  focus with the find box active (the X11 figure's focus probe, its wall
  clock turned into CLOCK_MONOTONIC), when the compositor gives any;
- "drawn by the compositor" ends at the first output repaint that flushes
  that surface's damage (core_flush_damage).
Weston stamps its timeline with CLOCK_MONOTONIC; a figure outside 0-10 s
would mean another clock and stops the script.

The headless compositor has no keyboard, so the window is never "in front"
and Activated always shows it; between runs a link hides it ("Hide After
Launch"). The load average is printed with the figures: other work on the
machine shows in them."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from interaction_figures import FOCUS_PROBE, load_text, row  # noqa: E402
from portal_driver import FakePortal  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

MAIN_WINDOW = "Shortcuts Manager"
SOCKET = "wayland-vantarel-figures"
NEW_SURFACE = re.compile(r'\{ "id":(\d+), "type":"weston_surface", '
                         r'"desc":"top-level window \'' + MAIN_WINDOW + r'\'')
POINT = re.compile(r'\{ "T":\[(\d+), (\d+)\], "N":"(core_commit_damage|core_flush_damage)", '
                   r'"ws":(\d+)')


class Weston:
    """A headless weston on a private runtime folder, its timeline in a file."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="vantarel-weston-")
        os.chmod(self.runtime, 0o700)
        self.log = os.path.join(self.runtime, "weston.log")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0",
             "--no-config", "--width=1280", "--height=800", "--logger-scopes=timeline",
             f"--log={self.log}"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, SOCKET)),
                 what="weston's socket")

    def client_env(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=SOCKET,
                   GDK_BACKEND="wayland")
        env.pop("DISPLAY", None)
        return env

    def timeline_since(self, offset):
        with open(self.log) as f:
            f.seek(offset)
            return f.read()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        shutil.rmtree(self.runtime, ignore_errors=True)


def window_shown(text):
    """ns stamps of the main window's new surface: (first commit, first flush)."""
    surface = NEW_SURFACE.search(text)
    if not surface:
        return None
    stamps = {}
    for sec, nsec, name, ws in POINT.findall(text[surface.start():]):
        if ws == surface.group(1):
            stamps.setdefault(name, int(sec) * 10**9 + int(nsec))
    if len(stamps) < 2:
        return None
    return stamps["core_commit_damage"], stamps["core_flush_damage"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--fake-portal", required=True)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    weston = Weston()
    portal = FakePortal(args.fake_portal).start()
    scratch = tempfile.mkdtemp(prefix="vantarel-figures-")
    program = None
    try:
        templates = template_folder(
            os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
        program = Program(args.program, scratch, templates, weston.client_env())
        # a busy machine takes longer than a test allows
        program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300,
                                                     what="the board page")
        os.makedirs(program.folder, exist_ok=True)
        with open(os.path.join(program.folder, "settings.ini"), "w") as f:
            f.write("[settings]\nhideAfterLaunch=true\n")
        library = [{"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 200, "h": 250,
                    "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "🚀",
                    "collapsed": False,
                    "links": [{"id": "L1", "title": "Nothing", "icon": "", "color": "#3b82f6",
                               "actionType": "Shell", "payload": "true"}]}]
        with open(program.library_path, "w") as f:
            json.dump(library, f)
        program.start(["--hidden"])
        wait_for(portal.bound_sessions, what="the shortcut to be bound")
        visible = lambda: program.window(MAIN_WINDOW)["visible"]  # noqa: E731
        committed, drawn, ready, unfocused, never_focused = [], [], [], 0, None
        clock_offset = time.time_ns() - time.monotonic_ns()
        load = os.getloadavg()
        for _ in range(args.runs):
            assert program.evaluate(FOCUS_PROBE) is True
            if visible():
                program.post({"action": "click", "linkId": "L1"})
                wait_for(lambda: not visible(), what="the launch to hide the window")
            time.sleep(0.5)  # the hide and the launch settle
            offset = os.path.getsize(weston.log)
            sessions, emitted = portal.activate("toggle-window", "figures")
            assert sessions == 1, sessions
            shown = wait_for(lambda: window_shown(weston.timeline_since(offset)),
                             what="the window in weston's timeline")
            for into, stamp in zip((committed, drawn), shown):
                span = (stamp - emitted) / 1e6
                assert 0 < span < 10000, f"{span} ms: weston's clock is not CLOCK_MONOTONIC"
                into.append(span)
            wait_for(visible, what="the window to be shown")

            def page_focused():
                for at_ms, has_focus, on_find in program.evaluate("window.__shown"):
                    if has_focus and on_find:
                        return round(at_ms * 1e6) - clock_offset
                return None

            try:
                focused = wait_for(page_focused, timeout=2.0, interval=0.02, what="the focus")
                ready.append((max(focused, shown[0]) - emitted) / 1e6)
            except AssertionError:
                unfocused += 1
                # what the page saw: [wall ms, page has the focus, find box active]
                never_focused = program.evaluate("[window.__shown, document.hasFocus(),"
                                                 " document.activeElement.id]")
            time.sleep(0.3)
        load_after = os.getloadavg()
    finally:
        if program:
            program.stop()
        portal.stop()
        weston.stop()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"load average (1/5/15 min) before {load_text(load)}, after {load_text(load_after)}")
    print(f"{'':52} {'median':>9} {'min':>9} {'max':>9} {'runs':>4}")
    print(row("portal Activated -> window mapped (first frame committed)", committed,
              "(X11 beside it: shortcut -> first drawing after the map)"))
    print(row("portal Activated -> mapped and find box focused", ready,
              f"(X11: target < 20 ms); {unfocused} runs never focused"))
    print(row("portal Activated -> window drawn by the compositor", drawn, "(for reference)"))
    if never_focused is not None:
        print(f"  a run never focused: focus log, page has the focus, active element:"
              f" {json.dumps(never_focused)}")
    print(json.dumps({"wayland_shortcut_committed": committed, "wayland_shortcut_drawn": drawn,
                      "wayland_shortcut_ready": ready, "loadavg": [load, load_after]}))


if __name__ == "__main__":
    main()
