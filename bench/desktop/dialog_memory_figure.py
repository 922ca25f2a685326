"""Memory of the program through many link dialogs: total PSS and RSS of the
UI process and every process below it (web and network processes), from
/proc/<pid>/smaps_rollup, after the first 10 and after 200 opens and closes
of the "Edit Link" dialog, driven through the test socket. Run on its own
Xvfb and D-Bus session:
  xvfb-run -a dbus-run-session -- python3 bench/desktop/dialog_memory_figure.py --program build/src/platform/gtk/vantarel
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, HERE)
from startup_memory import memory_kib  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

LIBRARY = [{"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 200, "h": 250,
            "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "🚀", "collapsed": False,
            "links": [{"id": "L1", "title": "Editor", "icon": "📝", "color": "#3b82f6",
                       "actionType": "Shell", "payload": "true"}]}]
READY = ("!window.oldDialog && document.readyState == 'complete' && !!document.body"
         " && document.body.childElementCount > 0")


def open_and_close(program):
    program.post({"action": "editLink", "groupId": "G1", "linkId": "L1"})

    def loaded():
        try:
            return program.evaluate(READY, "dialog") is True
        except (RuntimeError, OSError, ValueError):
            return False

    wait_for(loaded, what="the dialog page")
    program.evaluate("window.oldDialog = true", "dialog")
    program.post({"action": "cancel"}, target="dialog")
    wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
             what="the dialog to close")


def settled_memory(program, settle):
    """Memory once WebKit's deferred clean-up has run (it frees closed pages
    and collects garbage on timers), the lowest of a few samples."""
    time.sleep(settle)
    samples = []
    for _ in range(5):
        samples.append(memory_kib(program.process.pid))
        time.sleep(0.5)
    return min(samples, key=lambda sample: sample[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--first", type=int, default=10)
    parser.add_argument("--total", type=int, default=200)
    parser.add_argument("--settle", type=float, default=5.0)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="vantarel-dialogs-")
    templates = template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    program = Program(args.program, scratch, templates)
    os.makedirs(program.folder, exist_ok=True)
    with open(program.library_path, "w") as f:
        json.dump(LIBRARY, f)
    program.start()
    figures = {}
    try:
        for done in range(1, args.total + 1):
            open_and_close(program)
            if done in (args.first, args.total):
                figures[done] = settled_memory(program, args.settle)
                rss, pss = figures[done]
                print(f"after {done:4} dialogs: PSS {pss / 1024:7.1f} MiB, RSS {rss / 1024:7.1f} MiB",
                      flush=True)
    finally:
        program.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    (_, first), (_, last) = figures[args.first], figures[args.total]
    growth = (last - first) / first * 100
    per_dialog = (last - first) / (args.total - args.first)
    print(f"PSS growth {args.first} -> {args.total}: {growth:+.1f}% ({per_dialog:+.1f} KiB per"
          f" dialog; target within 5%)")
    print(json.dumps({"pss_kib": {str(k): v[1] for k, v in figures.items()},
                      "rss_kib": {str(k): v[0] for k, v in figures.items()},
                      "growth_percent": growth}))


if __name__ == "__main__":
    main()
