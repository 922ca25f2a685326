"""Memory of the program through many link dialogs: RSS and PSS of the UI
process, the web process and the network process (and their total), from
/proc/<pid>/smaps, before any dialog, after the first 10 and after 200 opens
and closes of the "Edit Link" dialog, driven through the test socket; each
figure the median of 5 samples, with their range; with --kinds, which
mappings changed in each (heap, anon, engine reservations, shared, file).
Ends with the total PSS change in %. Run on its own Xvfb and D-Bus session:
  scripts/virtual-screen.sh dbus-run-session -- python3 bench/desktop/dialog_memory_figure.py --program build/src/platform/gtk/vantarel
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
from startup_memory import memory_by_role  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

LIBRARY = [{"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 200, "h": 250,
            "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "🚀", "collapsed": False,
            "links": [{"id": "L1", "title": "Editor", "icon": "📝", "color": "#3b82f6",
                       "actionType": "Shell", "payload": "true"}]}]
# A dialog's page may be the one the dialog before used, filled again (hidden
# in between): what marks it as seen is its title field's text, which each
# dialog sets.
READY = ("document.readyState == 'complete' && !!document.body"
         " && document.body.childElementCount > 0"
         " && (t => !!t && t.value != '(seen)')(document.getElementById('title'))")


def open_and_close(program, group="G1", link="L1"):
    """Opens the "Edit Link" dialog of a link, waits for its page and cancels
    it, waiting for the dialog to go."""
    program.post({"action": "editLink", "groupId": group, "linkId": link})

    def loaded():
        try:
            return program.evaluate(READY, "dialog") is True
        except (RuntimeError, OSError, ValueError):
            return False

    wait_for(loaded, what="the dialog page")
    program.evaluate("document.getElementById('title').value = '(seen)'", "dialog")
    program.post({"action": "cancel"}, target="dialog")
    wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
             what="the dialog to close")


def total_pss(roles):
    return sum(entry["pss"] for role, entry in roles.items() if role != "range")


def settled_memory(program, settle):
    """Memory by process once WebKit's deferred clean-up has run (it frees
    closed pages and collects garbage on timers): the sample of the median
    total PSS of 5, and the range of the totals."""
    time.sleep(settle)
    samples = []
    for _ in range(5):
        samples.append(memory_by_role(program.process.pid))
        time.sleep(0.5)
    samples.sort(key=total_pss)
    median = samples[len(samples) // 2]
    median["range"] = (total_pss(samples[0]), total_pss(samples[-1]))
    return median


ROLE_ORDER = ("ui", "web", "network", "other")


def print_figures(done, roles):
    low, high = roles["range"]
    print(f"after {done:4} dialogs: total PSS {total_pss(roles) / 1024:7.1f} MiB"
          f" ({low / 1024:.1f}..{high / 1024:.1f})", flush=True)
    for role in ROLE_ORDER:
        if role in roles:
            entry = roles[role]
            print(f"  {role:8} RSS {entry['rss'] / 1024:7.1f} MiB  PSS {entry['pss'] / 1024:7.1f} MiB",
                  flush=True)


def print_changes(first, last, dialogs):
    """PSS change of each process and of each kind of mapping in it."""
    print(f"PSS change per process and mapping kind, over {dialogs} dialogs (KiB):")
    for role in ROLE_ORDER:
        if role not in first and role not in last:
            continue
        before = first.get(role, {"pss": 0, "kinds": {}})
        after = last.get(role, {"pss": 0, "kinds": {}})
        kinds = sorted(set(before["kinds"]) | set(after["kinds"]))
        changes = ", ".join(
            f"{kind} {after['kinds'].get(kind, [0, 0])[1] - before['kinds'].get(kind, [0, 0])[1]:+d}"
            for kind in kinds)
        print(f"  {role:8} {after['pss'] - before['pss']:+8d}  ({changes})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--first", type=int, default=10)
    parser.add_argument("--total", type=int, default=200)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--every", type=int, default=0,
                        help="also measure after every this many dialogs (0: only the two)")
    parser.add_argument("--kinds", action="store_true",
                        help="show how each kind of mapping changed in each process")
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
        # before any dialog: what the first dialogs add shows too
        figures[0] = settled_memory(program, args.settle)
        print_figures(0, figures[0])
        for done in range(1, args.total + 1):
            open_and_close(program)
            if done in (args.first, args.total) or (args.every and done % args.every == 0):
                figures[done] = settled_memory(program, args.settle)
                print_figures(done, figures[done])
    finally:
        program.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    start, first, last = figures[0], figures[args.first], figures[args.total]
    print(f"total PSS change 0 -> {args.first}: {(total_pss(first) - total_pss(start)) / 1024:+.1f} MiB"
          " (the first dialogs' pages)")
    if args.kinds:
        print_changes(first, last, args.total - args.first)
    growth = (total_pss(last) - total_pss(first)) / total_pss(first) * 100
    per_dialog = (total_pss(last) - total_pss(first)) / (args.total - args.first)
    print(f"total PSS change {args.first} -> {args.total}: {growth:+.1f}% ({per_dialog:+.1f} KiB per"
          f" dialog; target within 5%)")
    print(json.dumps({"after": {str(done): {role: {"rss_kib": entry["rss"], "pss_kib": entry["pss"]}
                                            for role, entry in roles.items() if role != "range"}
                                for done, roles in figures.items()},
                      "total_pss_kib": {str(done): total_pss(roles) for done, roles in figures.items()},
                      "growth_percent": round(growth, 2)}))


if __name__ == "__main__":
    main()
