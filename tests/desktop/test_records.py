"""The records under the real program: ids repeated in a library on disk are
made unique, a delete takes exactly the record named, and a dialog save over
what a record may hold is told in the dialog."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402


def group(group_id, title, links, x):
    return dict(one_group(links)[0], id=group_id, title=title, x=x)


def ids(library):
    groups = [g["id"] for g in library]
    links = [each["id"] for g in library for each in g["links"]]
    return groups, links


def titles(library):
    return [[each["title"] for each in g["links"]] for g in library]


class RecordsTest(ProgramCase):
    def test_repeated_ids_become_unique_and_each_delete_takes_one_record(self):
        program = self.start([
            group("G1", "First", [link("L1", "a", "Finder", "/tmp"), link("L1", "b", "Finder", "/tmp"),
                                  link("L2", "c", "Finder", "/tmp")], 20),
            group("G1", "Second", [link("L1", "d", "Finder", "/tmp")], 300),
        ])
        program.wait_board_loaded()

        # The first of each id keeps it: this names link "a" of group "First" only.
        program.post({"action": "deleteLinkDirect", "groupId": "G1", "linkId": "L1"})
        wait_for(lambda: titles(program.library()) == [["b", "c"], ["d"]],
                 what="exactly one link deleted")
        library = program.library()
        groups, links = ids(library)
        self.assertEqual(groups[0], "G1")
        self.assertEqual(len(set(groups)), 2, groups)
        self.assertEqual(len(set(links)), 3, links)
        self.assertIn("L2", links)

        # The alert names the first group; Return deletes it and only it.
        program.post({"action": "deleteGroup", "groupId": "G1"})
        alert = wait_for(lambda: next((w for w in program.windows() if "buttons" in w
                                       and w["visible"]), None), what="the alert")
        self.assertEqual(alert["secondaryText"], "All links in \u201cFirst\u201d will be deleted.")
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=10)
        wait_for(lambda: [g["title"] for g in program.library()] == ["Second"],
                 what="exactly one group deleted")

        # A title over 4,096 characters is told under the field; nothing is saved.
        second = program.library()[0]
        before = program.library()
        program.post({"action": "editLink", "groupId": second["id"],
                      "linkId": second["links"][0]["id"]})
        wait_for(lambda: program.window("Edit Link"), what="the Edit Link window")
        wait_for(lambda: program.page_ready("dialog"), what="the dialog page")
        program.post({"action": "save", "title": "x" * 4097, "actionType": "Finder",
                      "payload": "/tmp", "icon": "", "color": "#3b82f6"}, target="dialog")
        error = wait_for(lambda: program.evaluate(
            "(document.getElementById('title-error') || {}).textContent || ''", "dialog"),
            what="the error under the title")
        self.assertEqual(error, "At most 4,096 characters can be saved here.")
        self.assertTrue(program.window("Edit Link")["visible"], "the dialog stays open")
        time.sleep(0.3)
        self.assertEqual(program.library(), before)
