"""A closed dialog leaves nothing behind: after many dialogs, opened and
closed every way the program has, the backend holds as many windows, web
views, user content managers and script handlers as after the first of each
kind (the counts are of objects not yet finalized, whoever still holds them).
A dialog of a kind shown before reuses that page, and shows nothing of the
dialog before it."""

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
# A page filled again for the next dialog (hidden in between) sets its title
# field: a title marked as seen is the dialog before's.
READY = ("document.readyState == 'complete' && !!document.body"
         " && document.body.childElementCount > 0"
         " && (t => !!t && t.value != '(seen)')(document.getElementById('title'))")


HOSTILE = {"id": "L2", "title": 'Say "hi" \\ </script><img src=x onerror="window.ran=1"> \u2028 end',
           "icon": "🚀", "color": "#ef4444", "actionType": "Shell",
           "payload": "first\nsecond \\n '$HOME' \u2029"}
ADD_LINK = {"title": "", "icon": "🔗", "color": "#3b82f6", "payload": "", "actionType": "Finder"}
# What a dialog page shows, read the same way from either kind.
SHOWN = """(() => {
  const $ = (id) => document.getElementById(id);
  const values = Object.fromEntries([...document.querySelectorAll('form .text')].map((e) => [e.id, e.value]));
  const type = document.querySelector('input[name="actionType"]:checked');
  if (type) values.actionType = type.value;
  return { sameDocument: window.earlierDialog === true, heading: $('dialog-title').textContent,
           title: document.title, values, error: $('title-error').textContent,
           invalid: $('title').hasAttribute('aria-invalid'),
           editButtons: document.querySelectorAll('.btn-delete, .btn-duplicate').length,
           focus: document.activeElement.id, ran: window.ran === 1 };
})()"""
# Leaves the title empty and asks to save, so the page shows its error.
EMPTY_TITLE_SAVED = ("document.getElementById('title').value = '';"
                     " document.getElementById('save').click(); true")
# (the first dialog, what is done in it before it is cancelled, the next
# dialog, and what that one shows)
REUSES = (
    ("an error and typed text of a cancelled edit",
     ({"action": "editLink", "groupId": "G1", "linkId": "L1"}, "Edit Link"),
     EMPTY_TITLE_SAVED + "; document.getElementById('payload').value = 'typed'; setPath('/tmp'); true",
     ({"action": "addLink", "groupId": "G1"}, "Add New Link"),
     {"heading": "Add New Link", "values": ADD_LINK, "editButtons": 0}),
    ("an add dialog's typing, then a link whose text looks like markup and script",
     ({"action": "addLink", "groupId": "G1"}, "Add New Link"),
     "document.getElementById('title').value = 'typed'; setAppName('typed.desktop', 'Typed'); true",
     ({"action": "editLink", "groupId": "G1", "linkId": "L2"}, "Edit Link"),
     {"heading": "Edit Link", "editButtons": 2,
      "values": {k: HOSTILE[k] for k in ("title", "icon", "color", "payload", "actionType")}}),
    ("an error in a cancelled group edit",
     ({"action": "editGroup", "groupId": "G1"}, "Edit Group"),
     EMPTY_TITLE_SAVED,
     ({"action": "addGroup"}, "Add New Group"),
     {"heading": "Add New Group", "editButtons": 0,
      "values": {"title": "", "icon": "", "headerColor": "#1a202c", "bgColor": "#2d3748"}}),
)


class DialogLifetimeTest(ProgramCase):
    def open(self, request, title, mark=True):
        program = self.program
        program.post(request)
        wait_for(lambda: (w := program.window(title)) and w["visible"], what=f"the {title} window")

        def loaded():
            try:
                return program.evaluate(READY, "dialog") is True
            except (RuntimeError, OSError, ValueError):
                return False

        wait_for(loaded, what=f"the {title} page")
        if not mark:
            return
        # So the page of the dialog before is not taken for the next one's.
        program.evaluate("document.getElementById('title').value = '(seen)'", "dialog")

    def close(self, ending, title):
        self.program.post(ending, target="dialog")
        wait_for(lambda: not (w := self.program.window(title)) or not w["visible"],
                 what=f"the {title} dialog to close")

    def test_counts_return_to_their_start_after_many_dialogs(self):
        program = self.start(one_group([link("L1", "Editor", "Shell", "true")]))
        before = program.objects()
        self.assertEqual(before["views"], 1, before)
        # The first dialog of each kind may leave a view kept for the next one.
        for request, title, _ in (WAYS[0], WAYS[2]):
            self.open(request, title)
            self.close({"action": "cancel"}, title)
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

    def test_a_hidden_program_lets_go_of_kept_pages_and_dialogs_open_as_before(self):
        program = self.start(one_group([link("L1", "Editor", "Shell", "true")]),
                             extra_env={"VANTAREL_REST_SECONDS": "1"})
        self.open(*WAYS[0][:2])
        self.close({"action": "cancel"}, "Edit Link")
        kept = program.objects()["webViews"]
        self.assertEqual(kept, 2, "the closed dialog's page is kept for the next")
        # Shown, the program does not rest: the kept page stays.
        wait_for(lambda: program.objects()["webViews"] == kept, what="the kept page")
        program.post({"action": "hideWindow"})
        wait_for(lambda: program.objects()["webViews"] == 1, timeout=20,
                 what="the kept page let go of while hidden")
        code, output = program.run_again("--show")
        self.assertEqual(code, 0, output)
        wait_for(lambda: (w := program.window(MAIN_WINDOW)) and w["visible"], what="the board")
        self.open(*WAYS[0][:2], mark=False)
        self.assertEqual(program.evaluate("document.getElementById('title').value", "dialog"), "Editor")
        self.close({"action": "cancel"}, "Edit Link")
        self.assertEqual(program.criticals(), [])

    def test_a_page_shown_again_shows_nothing_of_the_dialog_before(self):
        program = self.start(one_group([link("L1", "Editor", "Shell", "true"), HOSTILE]))
        for name, (request, title), done, (next_request, next_title), expected in REUSES:
            with self.subTest(name):
                self.open(request, title)
                program.evaluate("window.earlierDialog = true", "dialog")
                program.evaluate(done, "dialog")
                self.close({"action": "cancel"}, title)
                self.open(next_request, next_title, mark=False)
                shown = program.evaluate(SHOWN, "dialog")
                # Filled again, not loaded anew: a new document per dialog
                # grows the shared web process with every dialog.
                self.assertTrue(shown["sameDocument"], shown)
                self.assertEqual({k: shown[k] for k in expected}, expected)
                self.assertEqual((shown["title"], shown["error"], shown["invalid"], shown["focus"],
                                  shown["ran"]),
                                 (expected["heading"], "", False, "title", False))
                self.close({"action": "cancel"}, next_title)


if __name__ == "__main__":
    unittest.main()
