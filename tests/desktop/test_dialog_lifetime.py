"""A closed dialog leaves nothing behind: after many dialogs, opened and
closed every way the program has, the backend holds as many windows, web
views, user content managers and script handlers as after the first (the
counts are of objects not yet finalized, whoever still holds them)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import MAIN_WINDOW, ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

DIALOGS = 50
SAVE_LINK = {"action": "save", "title": "Editor", "actionType": "Shell", "payload": "true",
             "icon": "", "color": "#3b82f6"}
# (what the board asks for, the dialog's title, what the dialog posts to end)
WAYS = (
    ({"action": "editLink", "groupId": "G1", "linkId": "L1"}, "Edit Link", {"action": "cancel"}),
    ({"action": "addLink", "groupId": "G1"}, "Add New Link", {"action": "cancel"}),
    ({"action": "editGroup", "groupId": "G1"}, "Edit Group", {"action": "cancel"}),
    ({"action": "editLink", "groupId": "G1", "linkId": "L1"}, "Edit Link", SAVE_LINK),
    # Left open: the next one asked for closes it.
    ({"action": "addGroup"}, "Add New Group", None),
)
READY = ("!window.oldDialog && document.readyState == 'complete' && !!document.body"
         " && document.body.childElementCount > 0")


class DialogLifetimeTest(ProgramCase):
    def open(self, request, title):
        program = self.program
        program.post(request)
        wait_for(lambda: (w := program.window(title)) and w["visible"], what=f"the {title} window")

        def loaded():
            try:
                return program.evaluate(READY, "dialog") is True
            except (RuntimeError, OSError, ValueError):
                return False

        wait_for(loaded, what=f"the {title} page")
        # So the page of the dialog before is not taken for the next one's.
        program.evaluate("window.oldDialog = true", "dialog")

    def close(self, ending, title):
        self.program.post(ending, target="dialog")
        wait_for(lambda: not (w := self.program.window(title)) or not w["visible"],
                 what=f"the {title} dialog to close")

    def test_counts_return_to_their_start_after_many_dialogs(self):
        program = self.start(one_group([link("L1", "Editor", "Shell", "true")]))
        before = program.objects()
        self.assertEqual(before["views"], 1, before)
        # The first dialog may leave a view kept for the next one.
        self.open(*WAYS[0][:2])
        self.close(WAYS[0][2], WAYS[0][1])
        start = program.objects()
        self.assertEqual((start["views"], start["windows"]), (before["views"], before["windows"]))
        for opened in range(1, DIALOGS + 1):
            request, title, ending = WAYS[(opened - 1) % len(WAYS)]
            self.open(request, title)
            held = program.objects()
            with self.subTest(dialog=opened, title=title):
                # One more window and view while it is open: the counts see real objects.
                self.assertEqual((held["views"], held["windows"]),
                                 (start["views"] + 1, start["windows"] + 1))
                self.assertLessEqual(held["webViews"], start["webViews"] + 1)
            if ending:
                self.close(ending, title)
        if not ending:
            self.close({"action": "cancel"}, title)
        wait_for(lambda: program.objects() == start or None, timeout=10,
                 what=f"the counts of {start} after {DIALOGS} dialogs")
        self.assertEqual([w["title"] for w in program.windows() if w["visible"]], [MAIN_WINDOW])


if __name__ == "__main__":
    unittest.main()
