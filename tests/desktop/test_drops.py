"""Files, folders, addresses and desktop entries dragged from another program
onto the board become links where they were dropped."""

import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import MAIN_WINDOW, ProgramCase, link, one_group  # noqa: E402
from drag_driver import drag, window_shape  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

# Where a row or the board is, in the page's (the window's) coordinates.
ROW_RECT = """(() => {
  const r = document.querySelectorAll('.group')[0].querySelectorAll('.link')[%d].getBoundingClientRect();
  return [r.left, r.top, r.width, r.height];
})()"""


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


class DropsTest(ProgramCase):
    def links(self, group=0):
        return [(l["actionType"], l["title"], l["payload"], l["icon"])
                for l in self.program.library()[group]["links"]]

    def row(self, index):
        return self.program.evaluate(ROW_RECT % index)

    def drop_on(self, arguments, point):
        changes = os.stat(self.program.library_path).st_mtime_ns
        self.assertEqual(drag(self, arguments, MAIN_WINDOW, point=point), "taken")
        wait_for(lambda: os.stat(self.program.library_path).st_mtime_ns != changes,
                 what="the drop in library.json")
        wait_for(self.program.page_ready, what="the board after the drop")
        # The page is loaded anew with the change: wait for its groups to be drawn.
        def drawn():
            try:
                return self.program.evaluate("document.querySelectorAll('.group .link').length > 0")
            except (RuntimeError, OSError, ValueError):
                return False

        wait_for(drawn, what="the board's groups after the drop")

    def test_each_kind_lands_where_dropped_and_undo_takes_a_drop_back(self):
        data = os.path.join(self.scratch, "data")
        apps = os.path.join(data, "applications")
        os.makedirs(apps)
        ran = os.path.join(self.scratch, "ran")
        entry = os.path.join(apps, "vantarel-drop-tool.desktop")
        with open(entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Drop Tool\nExec=touch {ran}\n")
        notes = os.path.join(self.scratch, "notes #1.txt")
        with open(notes, "w") as f:
            f.write("never opened\n")
        folder = os.path.join(self.scratch, "Project Files")
        os.makedirs(folder)

        program = self.start(one_group([link("L1", "First", "Finder", "/tmp"),
                                        link("L2", "Second", "Finder", "/tmp")]),
                             extra_env={"XDG_DATA_HOME": data})
        wait_for(lambda: "Second" in program.board_text(), what="the links on the board")
        shape = window_shape(MAIN_WINDOW)
        self.assertEqual(program.evaluate("[innerWidth, innerHeight]"), [shape["WIDTH"], shape["HEIGHT"]],
                         "the board fills its window, so page points are window points")

        # A file onto the upper half of the second row: between the two.
        left, top, width, height = self.row(1)
        self.drop_on([file_uri(notes)], (left + width / 2, top + height / 4))
        self.assertEqual(self.links(), [("Finder", "First", "/tmp", ""),
                                        ("Finder", "notes #1.txt", notes, ""),
                                        ("Finder", "Second", "/tmp", "")])

        # A folder below the last row: at the end.
        left, top, width, height = self.row(2)
        self.drop_on([file_uri(folder)], (left + width / 2, top + height * 0.8))
        self.assertEqual(self.links()[3], ("Finder", "Project Files", folder, ""))

        # An address with its page's title, as a browser drags it, onto the first row's top.
        left, top, width, height = self.row(0)
        self.drop_on(["--title", "Example \u00e9 <b>Page</b>", "https://example.org/page?a=1"],
                     (left + width / 2, top + 3))
        self.assertEqual(self.links()[0], ("Chrome", "Example \u00e9 <b>Page</b>",
                                           "https://example.org/page?a=1", ""))
        # shown as text once the board is drawn anew
        wait_for(lambda: "Example \u00e9 <b>Page</b>" in program.board_text(), what="the title as text")

        # A desktop entry: the application by its id, with its name; nothing run.
        left, top, width, height = self.row(4)
        self.drop_on([file_uri(entry)], (left + width / 2, top + height * 0.9))
        self.assertEqual(self.links()[5], ("App", "Drop Tool", "vantarel-drop-tool", ""))
        self.assertFalse(os.path.exists(ran), "a dropped entry is read, never started")

        # On empty board: a new group there, with both links in order.
        self.drop_on([file_uri(notes), "https://example.org/"], (shape["WIDTH"] * 0.7, shape["HEIGHT"] * 0.6))
        stored = program.library()
        self.assertEqual(len(stored), 2)
        self.assertEqual([(l["actionType"], l["title"]) for l in stored[1]["links"]],
                         [("Finder", "notes #1.txt"), ("Chrome", "https://example.org/")])
        self.assertGreater(stored[1]["x"], stored[0]["x"] + stored[0]["w"])

        # On the toolbar: refused, nothing changed.
        self.assertEqual(drag(self, [file_uri(notes)], MAIN_WINDOW, at=(0.5, 0.02)), "refused")
        self.assertEqual(len(program.library()), 2)

        # Undo takes the last drop back whole.
        program.post({"action": "undo"})
        wait_for(lambda: len(program.library()) == 1, what="the new group undone")
        self.assertEqual(len(self.links()), 6)

        # No drop took the board off its page, nor did WebKit try.
        wait_for(program.page_ready, what="the board")
        self.assertEqual(program.evaluate("location.href"), "about:blank")
        self.assertNotIn("Refused to go to", program.log())
