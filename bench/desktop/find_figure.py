"""Keydown to results on screen in the real program (WebKitGTK) beside
`rofi -dmenu -i` given the same entries, at 16, 300 and 10,000 links plus
500 applications. Run through run-figures.sh (its own Xvfb and D-Bus).

Both sides get the same keys and the same end point, read from the X server
by map_watch ("frames", settled_frame.h): the key goes out through XTest, the
window's picture is followed through XDamage, and the end point is the first
frame within 10% of the keystroke's settled change (the picture once no pixel
has changed for --quiet ms); "settled" is that last change. The carets are
masked: the find box's is made transparent, rofi's does not blink. The two
take turns query by query, so each keystroke of the program has a rofi twin
typed moments later under the same load, and both run on the same CPUs
(--cpus, inherited by the program's web process and by rofi).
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

# links -> (groups, links per group) of the generator
SIZES = {16: (1, 16), 300: (15, 20), 10000: (500, 20)}
# a title word then a number, a word only addresses hold, an application's words
QUERIES = ("kepernyofoto 4711", "dashboard", "quick term")
ADJECTIVES = ("Quick", "Silent", "Bright", "Open", "Tiny", "Grand", "Swift", "Calm", "Bold", "Clear",
              "Deep", "Fair", "Keen", "Lucid", "Neat", "Prime", "Rapid", "Solid", "True", "Vivid")
NOUNS = ("Terminal", "Editor", "Viewer", "Player", "Browser", "Mail", "Notes", "Paint", "Monitor",
         "Calendar", "Camera", "Maps", "Music", "Photos", "Reader", "Recorder", "Scanner", "Clock",
         "Weather", "Contacts", "Files", "Archive", "Console", "Studio", "Chat")


def applications(count):
    """Stand-in desktop entries: (file id, name, generic, keywords, exec)."""
    out = []
    for i in range(count):
        name = f"{ADJECTIVES[i % len(ADJECTIVES)]} {NOUNS[i // len(ADJECTIVES) % len(NOUNS)]}"
        if i >= len(ADJECTIVES) * len(NOUNS):
            name += f" {i}"
        slug = name.lower().replace(" ", "-")
        out.append((f"org.example.{slug}.desktop", name, f"{NOUNS[i % len(NOUNS)]} tool",
                    [NOUNS[(i + 3) % len(NOUNS)].lower(), "example"], f"/usr/bin/{slug} %U"))
    return out


def write_entries(folder, apps):
    os.makedirs(folder, exist_ok=True)
    for file_id, name, generic, keywords, command in apps:
        with open(os.path.join(folder, file_id), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName={name}\nGenericName={generic}\n"
                    f"Keywords={';'.join(keywords)};\nExec={command}\nIcon=utilities-terminal\n")


def keysym(ch):
    return {" ": "space", ".": "period"}.get(ch, ch)


class Watch:
    """A map_watch on one window: keys pressed and followed to the screen."""

    def __init__(self, exe, window):
        self.proc = subprocess.Popen([exe, str(window)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        assert self.proc.stdout.readline().strip() == "ready"

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def key(self, chord):
        self.send(f"key {chord}")

    def follow(self, chord, quiet, cap):
        self.send(f"frames {chord} {quiet} {cap}")
        while True:
            parts = self.proc.stdout.readline().split()
            if not parts:
                raise RuntimeError("map_watch ended")
            if parts[0] == "frames":
                sent, first, end, settled, pixels, count = (int(p) for p in parts[1:])
                ms = lambda t: (t - sent) / 1e6 if t else None  # noqa: E731
                return {"first": ms(first), "end": ms(end), "settled": ms(settled),
                        "pixels": pixels, "frames": count}

    def close(self):
        self.proc.stdin.close()
        self.proc.kill()
        self.proc.wait()


def window_of(*search):
    return wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", *search],
                                           capture_output=True, text=True).stdout.split(),
                    timeout=60, what=f"a window {search}")[0]


def focus(window):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    time.sleep(0.3)


def type_query(watch, query, quiet, cap):
    return [watch.follow(keysym(ch), quiet, cap) for ch in query]


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return f"{'-':>24}"
    return f"{statistics.median(values):8.1f} ({min(values):.1f}..{max(values):.1f})".rjust(24)


def run_size(args, size, apps, scratch):
    groups, per = SIZES[size]
    library = os.path.join(scratch, f"{size}.json")
    subprocess.run([args.write_library, str(groups), str(per), library], check=True)
    data_home = os.path.join(scratch, f"data-{size}")
    write_entries(os.path.join(data_home, "applications"), apps)
    templates = template_folder(
        os.path.join(os.path.dirname(os.path.abspath(args.program)), "resources"), scratch)
    program = Program(args.program, os.path.join(scratch, f"run-{size}"), templates,
                      extra_env={"XDG_DATA_HOME": data_home})
    os.makedirs(program.folder, exist_ok=True)
    shutil.copyfile(library, program.library_path)
    program.wait_board_loaded = lambda: wait_for(program.page_ready, timeout=300, what="the board page")
    with open(library) as f:
        lib = json.load(f)
    lines = [f"{l['title']} — {l['payload']}" for g in lib for l in g["links"]]
    lines += [f"{name} — {generic} — {command}" for _, name, generic, _, command in apps]
    rofi = watch_v = watch_r = None
    try:
        program.start()
        settle(program)
        window = window_of("--name", f"^{MAIN_WINDOW}$")
        subprocess.run(["xdotool", "windowmove", "--sync", window, "0", "0"], check=False)
        subprocess.run(["xdotool", "windowsize", "--sync", window, "800", "780"], check=False)
        # the same list the program sends once it has read the entries
        program.evaluate("setApplications(%s); true" % json.dumps(
            [{"id": i, "name": n, "generic": g, "keywords": k, "exec": c, "icon": ""} for i, n, g, k, c in apps]))
        program.evaluate("document.getElementById('filter').style.caretColor = 'transparent'; true")
        rofi = subprocess.Popen(["rofi", "-dmenu", "-i", "-normal-window", "-theme-str",
                                 "* { blink: false; } window { location: east; anchor: east; width: 470px; }"],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        rofi.stdin.write("\n".join(lines) + "\n")
        rofi.stdin.close()
        rofi_window = window_of("--class", "rofi")
        watch_v = Watch(args.map_watch, int(window))
        watch_r = Watch(args.map_watch, int(rofi_window))
        time.sleep(1)
        load = os.getloadavg()
        pairs = []
        for round_ in range(args.rounds + 1):   # the first round warms both
            for query in QUERIES:
                focus(window)
                assert program.evaluate("focusFind(); document.activeElement.id") == "filter"
                watch_v.key("ctrl+a")
                watch_v.key("BackSpace")
                time.sleep(args.quiet / 1000 + 0.3)
                ours = type_query(watch_v, query, args.quiet, args.cap)
                focus(rofi_window)
                watch_r.key("ctrl+u")
                time.sleep(args.quiet / 1000 + 0.3)
                theirs = type_query(watch_r, query, args.quiet, args.cap)
                if round_:
                    pairs += list(zip(ours, theirs))
        load_after = os.getloadavg()
        criticals = program.criticals()
    finally:
        for w in (watch_v, watch_r):
            if w:
                w.close()
        if rofi:
            rofi.kill()
            rofi.wait()
        program.stop()
    return pairs, load, load_after, criticals


FLOOR_PAGE = ("<html><body style='margin:0;background:#eef0f3'>"
              "<input id=q autofocus style='margin:60px 20px;width:280px;height:30px;font:13px sans-serif;"
              "caret-color:transparent'></body></html>")


def run_floor(args, scratch):
    """The same keys typed into a bare WebKitGTK page holding one input: what
    any WebKitGTK program pays to show a typed letter, no find code at all."""
    page = os.path.join(scratch, "floor.html")
    with open(page, "w") as f:
        f.write(FLOOR_PAGE)
    floor = subprocess.Popen([args.floor, "--html", page], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    watch = None
    try:
        window = window_of("--name", "^Floor$")
        time.sleep(2)
        focus(window)
        watch = Watch(args.map_watch, int(window))
        keys = []
        for round_ in range(args.rounds + 1):
            for query in QUERIES:
                watch.key("ctrl+a")
                watch.key("BackSpace")
                time.sleep(args.quiet / 1000 + 0.3)
                typed = type_query(watch, query, args.quiet, args.cap)
                if round_:
                    keys += typed
        return keys
    finally:
        if watch:
            watch.close()
        floor.kill()
        floor.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--write-library", required=True)
    parser.add_argument("--map-watch", required=True)
    parser.add_argument("--sizes", default="16,300,10000")
    parser.add_argument("--apps", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--quiet", type=int, default=300, help="ms without a changed pixel that is settled")
    parser.add_argument("--cap", type=int, default=2500, help="ms after the key at most")
    parser.add_argument("--cpus", default="2-5", help="CPUs both sides run on")
    parser.add_argument("--floor", help="webkit_floor: measure the typing floor of a bare WebKitGTK page too")
    args = parser.parse_args()
    low, _, high = args.cpus.partition("-")
    os.sched_setaffinity(0, range(int(low), int(high or low) + 1))
    apps = applications(args.apps)
    scratch = tempfile.mkdtemp(prefix="vantarel-find-")
    print(f"keydown (XTest) -> first frame within 10% of the settled change (XDamage), paired with"
          f" rofi -dmenu -i, queries {', '.join(json.dumps(q) for q in QUERIES)}, {args.rounds} rounds,"
          f" {args.apps} applications, CPUs {args.cpus}; settled = {args.quiet} ms without a changed pixel")
    print(f"{'links':>6} {'Vantarel ms':>24} {'rofi ms':>24} {'paired ratio':>24} {'Vantarel settled':>24}"
          f" {'rofi settled':>24}  n  load before/after")
    summary = {}
    try:
        if args.floor:
            floor = [k["end"] for k in run_floor(args, scratch)]
            print(f"{'floor':>6} {spread(floor)}  bare WebKitGTK page, one input, the same keys"
                  f" (no change on screen: {sum(1 for v in floor if v is None)})")
            summary["floor"] = floor
        for size in (int(s) for s in args.sizes.split(",")):
            pairs, load, after, criticals = run_size(args, size, apps, scratch)
            ours = [p[0]["end"] for p in pairs]
            theirs = [p[1]["end"] for p in pairs]
            ratios = [a["end"] / b["end"] for a, b in pairs if a["end"] and b["end"]]
            print(f"{size:6} {spread(ours)} {spread(theirs)} {spread(ratios)}"
                  f" {spread([p[0]['settled'] for p in pairs])} {spread([p[1]['settled'] for p in pairs])}"
                  f" {len(pairs):3}  {load_text(load)} / {load_text(after)}")
            firsts = [p for i, p in enumerate(pairs) if i % sum(len(q) for q in QUERIES) in
                      {sum(len(q) for q in QUERIES[:k]) for k in range(len(QUERIES))}]
            print(f"{'':6} first letter of a query: {spread([p[0]['end'] for p in firsts])}"
                  f" vs rofi {spread([p[1]['end'] for p in firsts])};"
                  f" keys with no change on screen: {sum(1 for p in pairs if p[0]['end'] is None)}"
                  f" / rofi {sum(1 for p in pairs if p[1]['end'] is None)}")
            if criticals:
                print("criticals:\n" + "\n".join(criticals))
            summary[size] = {"ours": ours, "rofi": theirs, "ratios": ratios,
                             "settled": [p[0]["settled"] for p in pairs], "load": load}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(json.dumps(summary))


if __name__ == "__main__":
    main()
