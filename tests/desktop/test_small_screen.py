"""On a small screen (1024x600, a panel's strip kept free along the bottom)
every dialog, and the import question, opens inside the work area with its
buttons in view, and the dialogs can be resized."""

import json
import os
import re
import shutil
import subprocess
import unittest

from desktop_case import MAIN_WINDOW, ProgramCase, link, one_group
from test_window_manners import WindowManager, frame_extents, geometry, outer
from vantarel_driver import wait_for

SCREEN = (1024, 600)
PANEL = 40  # openbox keeps this much free at the bottom, as it would for a panel
WORK_AREA = (0, 0, SCREEN[0], SCREEN[1] - PANEL)
OPENBOX_MARGINS = f"""<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>{PANEL}</bottom><left>0</left><right>0</right></margins>
</openbox_config>
"""
# Where the page's buttons are, in the page's own viewport.
BUTTONS = """(() => {
  const box = (e) => {
    const r = e.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  };
  return { view: [innerWidth, innerHeight], save: box(document.getElementById('save')),
           cancel: box(document.getElementById('cancel')) };
})()"""


def window_id(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                            f"^{re.escape(title)}$"],
                           capture_output=True, text=True, timeout=10).stdout.split()
    return found[0] if len(found) == 1 else None


def size_hints(window):
    """(minimum, maximum) sizes the program gave the window manager, None where unset."""
    text = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], check=True, timeout=10,
                          capture_output=True, text=True).stdout

    def hint(name):
        found = re.search(rf"program specified {name} size: (\d+) by (\d+)", text)
        return (int(found.group(1)), int(found.group(2))) if found else None
    return hint("minimum"), hint("maximum")


def screenshot(name):
    """The whole screen as a person sees it, into $VANTAREL_SCREENSHOTS when set."""
    folder = os.environ.get("VANTAREL_SCREENSHOTS")
    if folder:
        subprocess.run(["import", "-window", "root",
                        os.path.join(folder, name.replace(" ", "-") + ".png")],
                       check=True, timeout=30)


class SmallScreenTest(ProgramCase):
    def setUp(self):
        super().setUp()
        if not shutil.which("openbox"):
            self.skipTest("openbox is not installed (scripts/install-deps.sh installs it)")
        screen = subprocess.run(["xdpyinfo"], capture_output=True, text=True, timeout=10).stdout
        if f"dimensions:    {SCREEN[0]}x{SCREEN[1]} " not in screen:
            self.skipTest("needs the 1024x600 screen VANTAREL_SCREEN_SIZE gives")
        config = os.path.join(self.scratch, "wm-home", ".config", "openbox")
        os.makedirs(config)
        with open(os.path.join(config, "rc.xml"), "w") as f:
            f.write(OPENBOX_MARGINS)
        self.addCleanup(WindowManager(self.scratch).stop)
        wait_for(lambda: "= 0, 0, 1024, 560" in subprocess.run(
            ["xprop", "-root", "_NET_WORKAREA"], capture_output=True, text=True,
            timeout=10).stdout, what="openbox to keep the panel's strip free")

    def assert_inside_work_area(self, window, what):
        content = wait_for(lambda: (lambda g: g if g[2] > 1 else None)(geometry(window)),
                           what=f"{what} on screen")
        x, y, width, height = outer(content, frame_extents(window))
        left, top, right, bottom = WORK_AREA
        self.assertTrue(left <= x and top <= y and x + width <= right and y + height <= bottom,
                        f"{what}: {(x, y, width, height)} inside {WORK_AREA}")
        return content

    def dialog_fits(self, request, title):
        program = self.program
        program.post(request)
        window = wait_for(lambda: window_id(title), what=f"the {title} window")
        wait_for(lambda: program.page_ready("dialog"), what=f"the {title} page")
        content = self.assert_inside_work_area(window, title)
        wait_for(lambda: program.evaluate("innerHeight", "dialog") == content[3],
                 what=f"the {title} page at the window's size")
        shown = program.evaluate(BUTTONS, "dialog")
        width, height = shown["view"]
        for name in ("save", "cancel"):
            left, top, right, bottom = shown[name]
            self.assertTrue(0 <= left and 0 <= top and right <= width and bottom <= height,
                            f"{title}: {name} {shown[name]} in view {shown['view']}")
        # What it holds ends at most a little above the buttons.
        empty = program.evaluate("""(() => {
          const f = document.querySelector('form'), last = f.lastElementChild;
          const end = last.getBoundingClientRect().bottom - f.getBoundingClientRect().top;
          return f.clientHeight - end - parseFloat(getComputedStyle(f).paddingBottom); })()""",
                                 "dialog")
        self.assertLess(empty, 48, f"{title}: {empty} px left empty under the fields")
        minimum, maximum = size_hints(window)
        self.assertIsNotNone(minimum, title)
        self.assertNotEqual(minimum, maximum, f"{title} can be resized")
        self.assertTrue(minimum[0] <= content[2] and minimum[1] <= content[3],
                        f"{title}: minimum {minimum} within {content[2:]}")
        screenshot(title)
        program.post({"action": "cancel"}, target="dialog")
        wait_for(lambda: not window_id(title), what=f"the {title} dialog to close")

    def test_every_dialog_and_the_import_question_fit_the_work_area(self):
        program = self.start(one_group([link("L1", "Editor", "Shell", "true")]))
        program.wait_board_loaded()
        cases = [
            ({"action": "addLink", "groupId": "G1"}, "Add New Link"),
            ({"action": "editLink", "groupId": "G1", "linkId": "L1"}, "Edit Link"),
            ({"action": "addGroup"}, "Add New Group"),
            ({"action": "editGroup", "groupId": "G1"}, "Edit Group"),
            ({"action": "changeShortcut"}, "Shortcut"),
        ]
        for request, title in cases:
            with self.subTest(title):
                self.dialog_fits(request, title)

        backup = os.path.join(self.scratch, "backup.json")
        with open(backup, "w") as f:
            json.dump(one_group([]), f)
        program.post({"action": "importData"})
        wait_for(lambda: next((w for w in program.windows() if "chooser" in w and w["visible"]
                               and w["active"]), None), what="the open chooser, focused")
        # Typing a path opens the chooser's location field; Return opens the
        # file once the field has taken the whole path, so it is pressed
        # again while the chooser stays.
        subprocess.run(["xdotool", "type", "--delay", "5", backup], check=True, timeout=30)

        def question():
            shown = next((w for w in program.windows() if "buttons" in w and w["visible"]), None)
            if not shown and any("chooser" in w and w["visible"] for w in program.windows()):
                subprocess.run(["xdotool", "key", "Return"], check=True, timeout=10)
            return shown
        alert = wait_for(question, interval=1.0, what="the import question")
        self.assertEqual(alert["text"], "Import Data")
        # The question's window is the program's other one on screen.
        main = window_id(MAIN_WINDOW)

        def question_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(program.process.pid), "--class", "."],
                                   capture_output=True, text=True, timeout=10).stdout.split()
            others = [w for w in found if w != main]
            return others[0] if len(others) == 1 else None
        window = wait_for(question_window, what="the import question's window")
        self.assert_inside_work_area(window, "the import question")
        screenshot("the import question")
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)


if __name__ == "__main__":
    unittest.main()
