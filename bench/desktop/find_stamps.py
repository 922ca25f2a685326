"""A diagnostic beside find_figure.py: the page's own stamps (find_probe.js)
per keystroke inside the real program (WebKitGTK), to tell what a keystroke
pays for: the find code's run, keydown to the next frame's requestAnimationFrame,
and keydown to that frame done on the main thread. --css and --script put a
change into the loaded page, to try one without rebuilding; --clear picks how
the box is emptied between queries (keys as the figure does, or a script).
Run under its own X server, as run-figures.sh runs the figures:

scripts/virtual-screen.sh dbus-run-session --config-file=tests/desktop/private-session.conf -- \
  python3 bench/desktop/find_stamps.py --program build/src/platform/gtk/vantarel \
  --write-library build/bench/desktop/write_library --size 10000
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
import find_figure as ff  # noqa: E402
from interaction_figures import MAIN_WINDOW, settle  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

PROBE = os.path.join(HERE, "..", "pages", "find_probe.js")


def stamps_of(record):
    """(run, keydown -> rAF, keydown -> drawn) per keystroke, in ms."""
    out = []
    for key in record["keys"]:
        run = next((r for r in record["runs"] if r["start"] >= key["at"]), None)
        frame = run and next((f for f in record["frames"] if f["applied"] >= run["end"] and f.get("drawn")), None)
        out.append((run["end"] - run["start"], frame["raf"] - key["at"], frame["drawn"] - key["at"]) if frame else None)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--size", type=int, default=10000, choices=sorted(ff.SIZES))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--clear", choices=("keys", "script"), default="keys")
    parser.add_argument("--css", default="")
    parser.add_argument("--script", default="")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp()
    groups, per = ff.SIZES[args.size]
    library = os.path.join(scratch, "library.json")
    subprocess.run([args.write_library, str(groups), str(per), library], check=True)
    apps = ff.applications(500)
    data_home = os.path.join(scratch, "data")
    ff.write_entries(os.path.join(data_home, "applications"), apps)
    templates = template_folder(os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    program = Program(args.program, os.path.join(scratch, "run"), templates, extra_env={"XDG_DATA_HOME": data_home})
    os.makedirs(program.folder, exist_ok=True)
    shutil.copyfile(library, program.library_path)
    program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300, what="the board page")
    per_key = {}
    try:
        program.start()
        settle(program)
        window = ff.window_of("--name", f"^{MAIN_WINDOW}$")
        subprocess.run(["xdotool", "windowsize", "--sync", window, "800", "780"], check=False)
        program.evaluate("setApplications(%s); true" % json.dumps(
            [{"id": i, "name": n, "generic": g, "keywords": k, "exec": c, "icon": ""} for i, n, g, k, c in apps]))
        with open(PROBE) as f:
            program.evaluate(f.read() + "()")
        if args.script:
            program.evaluate(args.script + "; true")
        if args.css:
            program.evaluate("document.head.appendChild(document.createElement('style')).textContent = %s; true"
                             % json.dumps(args.css))
        for _ in range(args.rounds):
            for query in ff.QUERIES:
                ff.focus(window)
                program.evaluate("focusFind(); true")
                if args.clear == "keys":
                    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
                else:
                    program.evaluate("document.getElementById('filter').value = ''; true")
                time.sleep(0.6)
                program.evaluate("Object.assign(window.__find, { keys: [], runs: [], frames: [] }); true")
                for ch in query:
                    subprocess.run(["xdotool", "key", ff.keysym(ch)], check=True)
                    time.sleep(0.35)
                for i, s in enumerate(stamps_of(json.loads(program.evaluate("JSON.stringify(window.__find)")))):
                    if s:
                        per_key.setdefault((query, i), []).append(s)
    finally:
        program.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{args.size} links, clear by {args.clear}, {args.rounds} rounds; medians in ms (the page's clock, 1 ms steps)")
    for query in ff.QUERIES:
        for i in range(min(3, len(query))):
            v = per_key.get((query, i), [])
            if v:
                med = [statistics.median(x[j] for x in v) for j in range(3)]
                print(f"  {query!r:20} key {i} {query[i]!r}: run {med[0]:5.1f}  rAF {med[1]:5.1f}  drawn {med[2]:6.1f}"
                      f"   drawn each round {[round(x[2]) for x in v]}")


if __name__ == "__main__":
    main()
