"""A keyboard user under a window manager never has to click to get the keys
back, and new groups never land on others (X11, openbox)."""

import json
import os
import subprocess
import unittest

from desktop_case import MAIN_WINDOW, ProgramCase, link
from test_window_manners import WindowManager
from vantarel_driver import wait_for


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True, timeout=20)


def group(group_id, title, x, links):
    return {"id": group_id, "title": title, "x": x, "y": 20, "w": 200, "h": 250,
            "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "", "collapsed": False,
            "links": links}


# What has the keys in the board page: the find box, a link's title, or a
# group's header; None while the page itself is not focused.
FOCUSED = """(() => {
  if (!document.hasFocus()) return null;
  const a = document.activeElement;
  if (a.id === 'filter') return 'find';
  if (a.classList.contains('link-main')) return a.querySelector('.link-title').textContent;
  if (a.classList.contains('collapse-btn')) return a.closest('.group').querySelector('.group-title').textContent + ' header';
  return a.tagName + '.' + a.className;
})()"""


def overlapping(groups):
    boxes = [(g["x"], g["y"], g["w"], g["h"]) for g in groups]
    return [(a, b) for i, a in enumerate(boxes) for b in boxes[i + 1:]
            if a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]]


class BoardMannersTest(ProgramCase):
    def setUp(self):
        super().setUp()
        # Registered only where openbox is installed (tests/desktop/CMakeLists.txt).
        self.addCleanup(WindowManager(self.scratch).stop)

    def focused(self):
        return self.program.evaluate(FOCUSED)

    def wait_focus(self, expected, what):
        wait_for(lambda: self.focused() == expected, timeout=20,
                 what=f"the keys to land on {expected} {what} (on {self.focused()!r})")

    def dialog_has_keys(self):
        """Typed only once the dialog page has the keys: a loaded machine
        hands them over late."""
        wait_for(lambda: self.program.page_ready("dialog") and self.program.evaluate(
            "document.hasFocus()", "dialog") is True, what="the dialog page to have the keys")

    def alert(self):
        return next((w for w in self.program.windows() if "buttons" in w and w["visible"]), None)

    def test_the_keys_land_where_the_user_was_and_new_groups_overlap_nothing(self):
        tools = [link("L1", "Alpha", "Shell", "true"), link("L2", "Bravo", "Shell", "true"),
                 link("L3", "Charlie", "Shell", "true")]
        program = self.start([group("G1", "Tools", 20, tools), group("G2", "Other", 240, [])])
        wait_for(self.main_window_visible, what="the main window")

        # At start the typed letters reach the find box, no click needed.
        self.wait_focus("find", "at start")
        key("b", "r", "a")
        wait_for(lambda: program.evaluate("document.getElementById('filter').value") == "bra",
                 what="the letters typed at start in the find box")
        key("Escape")

        # Edit Link from the keyboard, cancelled: the keys are on the link again.
        program.evaluate("restoreFocus({linkId: 'L2', groupId: 'G1'}); true")
        self.wait_focus("Bravo", "on a link")
        key("F2")
        wait_for(lambda: (w := program.window("Edit Link")) and w["visible"], what="Edit Link")
        self.dialog_has_keys()
        key("Escape")
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="Escape to close the dialog")
        self.wait_focus("Bravo", "after the dialog closed")
        key("Down")
        self.wait_focus("Charlie", "moved by an arrow after the dialog")

        # Saved: the board is drawn again and the keys are on the edited link.
        key("F2")
        wait_for(lambda: program.page_ready("dialog") and program.evaluate(
            "document.getElementById('title').value", "dialog") == "Charlie", what="the dialog")
        program.post({"action": "save", "title": "Charlie 2", "icon": "", "color": "#3b82f6",
                      "actionType": "Shell", "payload": "true"}, target="dialog")
        wait_for(lambda: program.library()[0]["links"][2]["title"] == "Charlie 2",
                 what="the saved link")
        self.wait_focus("Charlie 2", "after the save's reload")
        key("Up")
        self.wait_focus("Bravo", "moved by an arrow after the reload")

        # A question asked and dismissed gives the keys back to the header.
        program.evaluate("restoreFocus({linkId: '', groupId: 'G2'}); true")
        self.wait_focus("Other header", "on a header")
        program.post({"action": "deleteGroup", "groupId": "G2"})
        wait_for(self.alert, what="the alert")
        key("Escape")
        wait_for(lambda: not self.alert(), what="the alert to close")
        self.wait_focus("Other header", "after the alert")
        key("F2")
        wait_for(lambda: (w := program.window("Edit Group")) and w["visible"],
                 what="F2 on the header to edit the group")
        self.dialog_has_keys()
        key("Escape")
        wait_for(lambda: not (w := program.window("Edit Group")) or not w["visible"],
                 what="the group dialog to close")

        # A new group and a duplicate each land in a free place.
        program.post({"action": "addGroup"})
        wait_for(lambda: program.page_ready("dialog"), what="the group dialog")
        program.post({"action": "saveGroup", "title": "New", "headerColor": "#1a202c",
                      "bgColor": "#2d3748", "icon": ""}, target="dialog")
        wait_for(lambda: len(program.library()) == 3, what="the new group")
        program.post({"action": "cloneGroup", "groupId": "G1"})
        wait_for(lambda: len(program.library()) == 4, what="the duplicate")
        library = program.library()
        self.assertEqual(overlapping(library), [], library)
        self.wait_focus("Tools (copy) header", "on the duplicate")

        # The same backup merged twice: each copy lands apart, as one block.
        backup = os.path.join(self.scratch, "backup.json")
        with open(backup, "w") as f:
            json.dump(library[:2], f)
        for count in (6, 8):
            program.run_again("import", backup, "--merge")
            wait_for(lambda: len(program.library()) == count, what=f"{count} groups after a merge")
        library = program.library()
        self.assertEqual(overlapping(library), [], library)
        for copy in (library[4:6], library[6:8]):
            self.assertEqual(copy[1]["x"] - copy[0]["x"], library[1]["x"] - library[0]["x"])


if __name__ == "__main__":
    unittest.main()
