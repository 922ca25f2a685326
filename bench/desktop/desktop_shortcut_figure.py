"""The shortcut on real desktops, with one on-screen end point for all: from
the keys to the board in front with the find box focused and a frame drawn
after that, and a covered window's `vantarel --toggle` to the same point.
Medians with min..max over several runs; the load average is printed.

  --desktop plasma  kwin_wayland --virtual with its portal (real_desktops.Plasma);
                    the keys are kglobalaccel's invokeShortcut on our
                    component (called from this process), what kwin calls
                    when they are pressed
  --desktop sway    sway headless, the advised `bindsym` line; the keys come
                    from wtype (a virtual keyboard), whose start is in the figure
  --desktop x11     the program's own key grab under the running X server and
                    window manager; the keys come from xdotool (XTest)

Plasma and sway need a private runtime folder and session bus (run-figures.sh
gives them); sway a user other than root. What the figures span:
- they start just before the call or the key program is started (its own
  start is then in the figure: the row "alone" tells what it costs);
- "focused" ends when the board page has the focus with the find box active
  (the page's clock, turned into CLOCK_MONOTONIC);
- "drawn" ends at the second animation frame after that: the page has
  produced a frame with the focused find box (WebKit paints before the second
  frame callback), the same in every compositor, none of which says when it
  showed it."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from interaction_figures import load_text, row  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

MAIN_WINDOW = "Shortcuts Manager"
LIBRARY = [{"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 200, "h": 250,
            "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "", "collapsed": False,
            "links": []}]
# Stamps (page clock, ms) of the first moment the page has the focus with the
# find box active, and of the second animation frame after it.
PROBE = """(() => {
  const f = document.getElementById('filter');
  const log = window.__summon = {};
  const now = () => performance.timeOrigin + performance.now();
  const check = () => {
    if (log.focused || !document.hasFocus() || document.activeElement !== f) return;
    log.focused = now();
    requestAnimationFrame(() => requestAnimationFrame(() => { log.drawn = now(); }));
  };
  if (!window.__summonHooked) {
    window.__summonHooked = true;
    window.addEventListener('focus', () => window.__check(), true);
    f.addEventListener('focus', () => window.__check());
  }
  window.__check = check;
  if (document.activeElement) document.activeElement.blur();
  return document.activeElement !== f;
})()"""


class Figures:
    def __init__(self, program, summon_keys, cover_env):
        self.program = program
        self.summon_keys = summon_keys
        self.cover_env = cover_env
        self.offset = time.time_ns() - time.monotonic_ns()

    def state(self):
        window = self.program.window(MAIN_WINDOW)
        return window["visible"], window["active"]

    def stamps(self):
        log = self.program.evaluate("window.__summon")
        if not log or "drawn" not in log:
            return None
        return [round(log[name] * 1e6) - self.offset for name in ("focused", "drawn")]

    def one(self, summon):
        """(focused, drawn) in ms after `summon` started."""
        assert self.program.evaluate(PROBE) is True
        started = summon()
        focused, drawn = wait_for(self.stamps, timeout=30, interval=0.01, what="the summoned board")
        return (focused - started) / 1e6, (drawn - started) / 1e6

    def shortcut_runs(self, runs):
        focused, drawn = [], []
        for _ in range(runs):
            wait_for(lambda: self.state() == (True, True), timeout=30, what="the board in front")
            time.sleep(0.3)
            self.summon_keys()
            wait_for(lambda: self.state() == (False, False), timeout=30, what="the keys to hide it")
            time.sleep(0.5)
            f, d = self.one(self.summon_keys)
            focused.append(f)
            drawn.append(d)
        return focused, drawn

    def covered_runs(self, runs):
        from real_desktops import CoverWindow
        focused, drawn = [], []

        def toggle():
            at = time.monotonic_ns()
            subprocess.run([self.program.exe, "--toggle"], env=self.program.env, check=True,
                           timeout=20)
            return at

        for _ in range(runs):
            cover = CoverWindow(self.cover_env)
            try:
                wait_for(lambda: self.state() == (True, False), timeout=30,
                         what="the cover to take the focus")
                time.sleep(0.5)
                f, d = self.one(toggle)
                focused.append(f)
                drawn.append(d)
            finally:
                cover.stop()
        return focused, drawn


def invoker(component, name):
    """kglobalaccel's invokeShortcut from this process: no program start in the figure."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def invoke():
        at = time.monotonic_ns()
        bus.call_sync("org.kde.kglobalaccel", component, "org.kde.kglobalaccel.Component",
                      "invokeShortcut", GLib.Variant("(s)", (name,)), None,
                      Gio.DBusCallFlags.NONE, 10000, None)
        return at
    return invoke


def timed(argv, env):
    def run():
        at = time.monotonic_ns()
        subprocess.run(argv, env=env, check=True, timeout=20)
        return at
    return run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", choices=("plasma", "sway", "x11"), required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    desktop = None
    if args.desktop == "plasma":
        from real_desktops import Plasma
        desktop = Plasma().start()
    elif args.desktop == "sway":
        from real_desktops import Sway
        desktop = Sway().start()
    scratch = tempfile.mkdtemp(prefix="vantarel-figures-")
    program = None
    try:
        templates = template_folder(
            os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
        client_env = desktop.client_env() if desktop else {"GDK_BACKEND": "x11"}
        program = Program(os.path.abspath(args.program), scratch, templates, client_env)
        program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300,
                                                     what="the board page")
        os.makedirs(program.folder, exist_ok=True)
        with open(program.library_path, "w") as f:
            json.dump(LIBRARY, f)
        program.start()
        if args.desktop == "plasma":
            component = "/component/org_vantarel_Vantarel"
            wait_for(lambda: component in desktop.components(), timeout=60,
                     what="our shortcut in kglobalaccel")
            keys = invoker(component, "toggle-window")
            what = "invokeShortcut"
            alone = None
        elif args.desktop == "sway":
            desktop.add_to_config(f"bindsym Mod4+Shift+l exec {program.exe} --toggle")
            keys = lambda: desktop.press(["logo", "shift"], "l")  # noqa: E731
            what = "wtype"
            # a key bound to nothing: what wtype's own start costs
            alone = lambda: desktop.press([], "Shift_L")  # noqa: E731
        else:
            keys = timed(["xdotool", "key", "super+shift+l"], program.env)
            what = "xdotool"
            alone = timed(["xdotool", "key", "shift"], program.env)
        figures = Figures(program, keys, client_env)
        load = os.getloadavg()
        shortcut = figures.shortcut_runs(args.runs)
        covered = figures.covered_runs(args.runs)
        injector = []
        if alone:
            for _ in range(args.runs):
                started = alone()
                injector.append((time.monotonic_ns() - started) / 1e6)
        load_after = os.getloadavg()
    finally:
        if program:
            program.stop()
        if desktop:
            desktop.stop()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"{args.desktop}: load average (1/5/15 min) before {load_text(load)},"
          f" after {load_text(load_after)}")
    print(f"{'':52} {'median':>9} {'min':>9} {'max':>9} {'runs':>4}")
    print(row(f"shortcut ({what}) -> find box focused", shortcut[0], ""))
    print(row(f"shortcut ({what}) -> frame drawn after it", shortcut[1], ""))
    print(row("covered, --toggle -> find box focused", covered[0], ""))
    print(row("covered, --toggle -> frame drawn after it", covered[1], ""))
    if injector:
        print(row(f"{what} alone, start to end (in the shortcut rows)", injector, ""))
    print(json.dumps({"desktop": args.desktop, "shortcut_focused": shortcut[0],
                      "shortcut_drawn": shortcut[1], "covered_focused": covered[0],
                      "covered_drawn": covered[1], "injector": injector,
                      "loadavg": [load, load_after]}))


if __name__ == "__main__":
    main()
