"""A dialog saved after another program changed library.json under it: Save
sets only what was typed, over the change; a link removed meanwhile is told
in the dialog, kept, and added as new when asked. An import from the
terminal waits for the dialog to close."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

TYPE_AND_SAVE = ("(t => { const f = document.getElementById('title'); f.value = t;"
                 " f.dispatchEvent(new Event('input', {bubbles: true}));"
                 " document.getElementById('save').click(); return true; })({title})")
GONE = "[document.getElementById('gone-error').textContent, document.getElementById('save').textContent]"


class DialogSavingTest(ProgramCase):
    def write_outside(self, library):
        """As another program saves: a new file renamed over the old one."""
        path = self.program.library_path
        with open(path + ".outside", "w") as f:
            json.dump(library, f)
        os.replace(path + ".outside", path)

    def open_edit(self, link_id, shown_title):
        program = self.program
        program.post({"action": "editLink", "groupId": "G1", "linkId": link_id})

        def shown():
            try:
                return program.evaluate("document.getElementById('title').value", "dialog") == shown_title
            except (RuntimeError, OSError, ValueError):
                return False

        wait_for(lambda: (w := program.window("Edit Link")) and w["visible"], what="the Edit Link window")
        wait_for(shown, what=f"the dialog showing {shown_title}")

    def type_and_save(self, title):
        self.program.evaluate(TYPE_AND_SAVE.replace("{title}", json.dumps(title)), "dialog")

    def dialog_closed(self):
        return not (w := self.program.window("Edit Link")) or not w["visible"]

    def test_save_over_an_outside_edit_and_over_a_removed_link(self):
        first = link("L1", "First", "Shell", "echo first")
        second = link("L2", "Second", "Shell", "echo second")
        program = self.start(one_group([first, second]))

        # Changed outside while the dialog is open: payload, icon, and a link added.
        self.open_edit("L1", "First")
        outside = one_group([dict(first, payload="echo outside", icon="🛰️"), second,
                             link("L3", "Added outside", "Finder", "/tmp")])
        self.write_outside(outside)
        wait_for(lambda: "Added outside" in program.board_text(), what="the outside edit taken in")
        self.type_and_save("Typed title")
        wait_for(self.dialog_closed, what="the dialog to close")
        expected = dict(outside[0], links=[dict(first, title="Typed title", payload="echo outside",
                                                icon="🛰️"), second, outside[0]["links"][2]])
        wait_for(lambda: program.library() == [expected], what="the typed title over the outside edit")

        # Removed outside while the dialog is open.
        self.open_edit("L2", "Second")
        without = [dict(expected, links=[expected["links"][0], expected["links"][2]])]
        self.write_outside(without)
        # A board drawn anew shows the others: an empty page mid-reload is not the removal.
        wait_for(lambda: "Second" not in (t := program.board_text()) and "Added outside" in t,
                 what="the removal taken in")
        backup_file = os.path.join(self.scratch, "backup.json")
        with open(backup_file, "w") as f:
            json.dump([dict(without[0], id="G2", title="Imported")], f)
        code, output = program.run_again("import", backup_file, "--merge")
        self.assertEqual((code, output.strip()),
                         (1, "vantarel: a dialog is open in Vantarel's window; close it first, then try again."))
        self.type_and_save("Kept text")
        told, button = wait_for(lambda: (g := program.evaluate(GONE, "dialog"))[0] and g,
                                what="the removal told in the dialog")
        self.assertIn("This link was removed", told)
        self.assertEqual(button, "Add as New")
        self.assertEqual(program.evaluate("document.getElementById('title').value", "dialog"), "Kept text")
        self.assertEqual(program.library(), without)
        program.evaluate("document.getElementById('save').click(); true", "dialog")
        wait_for(self.dialog_closed, what="the dialog to close")
        wait_for(lambda: len(program.library()[0]["links"]) == 3, what="the link added as new")
        added = program.library()[0]["links"][2]
        self.assertEqual((added["title"], added["payload"]), ("Kept text", "echo second"))
        self.assertNotIn(added["id"], ("L1", "L2", "L3"))
        self.assertEqual(program.library()[0]["links"][:2], without[0]["links"])
        wait_for(lambda: "Kept text" in program.board_text(), what="the added link on the board")


if __name__ == "__main__":
    unittest.main()
