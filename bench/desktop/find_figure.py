"""Query to results drawn on a 10,000-link board, per keystroke, in the real
program (WebKitGTK). Run through run-figures.sh (its own Xvfb and D-Bus).

The window is given the X focus and the find box the page focus, then
xdotool types a realistic query letter by letter (real X key events through
GTK into the web process). The stamps are the page's own, from
bench/pages/find_probe.js put into the loaded board through the test socket;
the spans are those of the Chromium figure (bench/pages/find_figure.mjs):
keydown -> the frame after the find code has applied its results. The way
from the X server to the page's keydown is not inside the figure.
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
from interaction_figures import MAIN_WINDOW, load_text, settle  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

PROBE = os.path.join(HERE, "..", "pages", "find_probe.js")
QUERIES = ("kepernyofoto 4711", "dashboard")


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(q * (len(ordered) - 1))))]


def row(name, values, note=""):
    if not values:
        return f"{name:58} {'-':>8}"
    cells = " ".join(f"{quantile(values, q):8.2f}" for q in (0.5, 0, 0.25, 0.75, 1))
    return f"{name:58} {cells} {len(values):4}  {note}"


def per_keystroke(rec):
    """Each keystroke with the first run of the find code and the first drawn
    frame after it, before the next keystroke."""
    keys = [k for k in rec["keys"] if k["key"] != "Escape"]
    paired = []
    for i, key in enumerate(keys):
        until = keys[i + 1]["at"] if i + 1 < len(keys) else float("inf")
        run = next((r for r in rec["runs"] if key["at"] <= r["start"] < until), None)
        frame = run and next((f for f in rec["frames"]
                              if run["end"] <= f["applied"] < until and "drawn" in f), None)
        if run and frame:
            paired.append({"index": i, "at": key["at"], "run": run, "frame": frame})
    return paired


def patient(program, script, attempts=30):
    """Evaluates `script`, asking again while the page is too busy to answer
    within the test socket's 10 s (a big board on a loaded machine)."""
    for _ in range(attempts - 1):
        try:
            return program.evaluate(script)
        except TimeoutError:
            time.sleep(1)
    return program.evaluate(script)


def wait_quiet(program):
    """Waits until the keys typed so far have all been handled: no new run of
    the find code for a second."""
    last = -1
    while True:
        count = patient(program, "window.__find.keys.length + window.__find.runs.length")
        if count == last:
            return
        last = count
        time.sleep(1)


def type_rounds(program, rounds, delay):
    patient(program, "Object.assign(window.__find, {keys: [], runs: [], frames: []}); true")
    for _ in range(rounds):
        for query in QUERIES:
            subprocess.run(["xdotool", "type", "--delay", str(delay), query], check=True)
            time.sleep(0.3)
            wait_quiet(program)
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            time.sleep(0.3)
            wait_quiet(program)
    return per_keystroke(patient(program, "window.__find"))


def timer_step(program):
    """The smallest step of performance.now() the page sees, in ms."""
    return program.evaluate("""(() => { let step = Infinity, last = performance.now();
      for (let i = 0; i < 200000 && step > 0.001; i++) { const t = performance.now();
        if (t > last) { step = Math.min(step, t - last); last = t; } } return step; })()""")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--delay", type=int, default=180, help="ms between keys")
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="vantarel-find-")
    program = None
    try:
        templates = template_folder(
            os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
        library = os.path.join(scratch, "big.json")
        subprocess.run([args.write_library, "500", "20", library], check=True)
        program = Program(args.program, scratch, templates)
        os.makedirs(program.folder, exist_ok=True)
        shutil.copyfile(library, program.library_path)
        # a 10,000-link board takes long to lay out on a busy machine
        program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300,
                                                     what="the board page")
        started = time.monotonic()
        program.start()
        loaded = time.monotonic() - started
        settled = settle(program)
        window = subprocess.run(["xdotool", "search", "--name", f"^{MAIN_WINDOW}$"],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        with open(PROBE) as f:
            assert program.evaluate(f"{f.read()}()") is True
        assert program.evaluate("focusFind(); document.activeElement.id") == "filter"
        step = timer_step(program)
        cold = type_rounds(program, 1, args.delay)
        load = os.getloadavg()
        warm = type_rounds(program, args.rounds, args.delay)
        load_after = os.getloadavg()
        criticals = program.criticals()
    finally:
        if program:
            program.stop()
        shutil.rmtree(scratch, ignore_errors=True)

    def spans(keys, f):
        return [f(k) for k in keys]

    typed = sum(len(q) for q in QUERIES) * args.rounds
    print(f"WebKitGTK board, 10,000 links: loaded in {loaded:.1f} s, settled after {settled:.0f} s;"
          f" queries {', '.join(json.dumps(q) for q in QUERIES)} typed by xdotool,"
          f" {args.delay} ms between keys; performance.now() step {step:.3f} ms")
    print(f"load average (1/5/15 min) before {load_text(load)}, after {load_text(load_after)};"
          f" {len(warm)} of {typed} keystrokes paired with a run and a frame")
    print(f"{'':58} {'median':>8} {'min':>8} {'p25':>8} {'p75':>8} {'max':>8} {'n':>4}")
    print(row("keydown -> results drawn",
              spans(warm, lambda k: k["frame"]["drawn"] - k["at"]), "target < 8 ms"))
    print(row("  of which: keydown -> run starts",
              spans(warm, lambda k: k["run"]["start"] - k["at"])))
    print(row("  run: ranking and marking rows (input handler)",
              spans(warm, lambda k: k["run"]["end"] - k["run"]["start"])))
    print(row("  frame: run ends -> frame done (style, layout, paint)",
              spans(warm, lambda k: k["frame"]["drawn"] - k["run"]["end"])))
    print(row("run starts -> results drawn",
              spans(warm, lambda k: k["frame"]["drawn"] - k["run"]["start"])))
    print(row("keydown -> next rAF after results (frame clock)",
              spans(warm, lambda k: k["frame"]["nextRaf"] - k["at"] if "nextRaf" in k["frame"]
                    else k["frame"]["drawn"] - k["at"]), "(for reference)"))
    print(row("first round, keydown -> results drawn (folds titles)",
              spans(cold, lambda k: k["frame"]["drawn"] - k["at"]), "(for reference)"))
    if criticals:
        print("criticals:\n" + "\n".join(criticals))
    print(json.dumps({"loadavg": load, "drawn": spans(warm, lambda k: k["frame"]["drawn"] - k["at"]),
                      "run": spans(warm, lambda k: k["run"]["end"] - k["run"]["start"]),
                      "median_drawn": statistics.median(
                          spans(warm, lambda k: k["frame"]["drawn"] - k["at"]) or [0])}))


if __name__ == "__main__":
    main()
