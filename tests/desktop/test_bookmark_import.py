"""Browser bookmarks onto the board: `vantarel import --browser` on the stored
library, and the board's "From a browser…" listing the browsers of a home
folder made for the test, importing with one summary and one Undo."""

import json
import os
import sqlite3
import subprocess

from desktop_case import EXE, ProgramCase, link, one_group
from desktop_case import SOURCE_RESOURCES
from vantarel_driver import Program, template_folder, wait_for


def chromium_profile(config):
    folder = os.path.join(config, "chromium", "Default")
    os.makedirs(folder)
    tree = {"roots": {
        "bookmark_bar": {"name": "Bookmarks bar", "type": "folder", "children": [
            {"type": "url", "name": "Kept already", "url": "https://kept.example/"},
            {"type": "folder", "name": "Dev", "children": [
                {"type": "url", "name": "<b>Tracker</b>", "url": "https://bugs.example/"},
                {"type": "url", "name": "Run", "url": "javascript:void(0)"}]}]},
        "other": {"name": "Other bookmarks", "type": "folder", "children": []},
        "synced": {"name": "Mobile bookmarks", "type": "folder", "children": [
            {"type": "url", "name": "Phone", "url": "https://m.example/"}]}}, "version": 1}
    with open(os.path.join(folder, "Bookmarks"), "w") as f:
        json.dump(tree, f)


def firefox_profile(home):
    """A profile whose rows stay in the write-ahead log while the returned
    connection is open, as while the browser runs."""
    base = os.path.join(home, ".mozilla", "firefox")
    os.makedirs(os.path.join(base, "abcd.default-release"))
    with open(os.path.join(base, "profiles.ini"), "w") as f:
        f.write("[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\n\n"
                "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\n")
    db = sqlite3.connect(os.path.join(base, "abcd.default-release", "places.sqlite"))
    db.executescript("""
        PRAGMA journal_mode=WAL;
        PRAGMA wal_autocheckpoint=0;
        CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);
        CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER,
            parent INTEGER, position INTEGER, title TEXT, guid TEXT);
        INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________');
        INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 0, 'menu', 'menu________');
        INSERT INTO moz_bookmarks VALUES (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____');
        INSERT INTO moz_places VALUES (1, 'https://www.mozilla.org/', 'Mozilla');
        INSERT INTO moz_places VALUES (2, 'place:sort=8', 'Most Visited');
        INSERT INTO moz_bookmarks VALUES (10, 1, 1, 3, 0, 'Get Involved', 'b10');
        INSERT INTO moz_bookmarks VALUES (11, 1, 2, 2, 0, 'Most Visited', 'b11');
    """)
    db.commit()
    return db


class BookmarkImportTest(ProgramCase):
    def make_browsers(self, program):
        chromium_profile(program.config)
        self.firefox = firefox_profile(program.home)
        self.addCleanup(self.firefox.close)

    def test_import_browser_on_the_stored_library(self):
        templates = template_folder(SOURCE_RESOURCES, self.scratch)
        stored = Program(EXE, self.scratch, templates)
        os.makedirs(stored.folder)
        with open(stored.library_path, "w") as f:
            json.dump(one_group([link("L1", "Kept", "Chrome", "https://kept.example/")]), f)
        self.make_browsers(stored)
        cases = [
            (("import", "--browser", "chromium"), 0,
             "Imported 2 links in 2 groups, 1 already there\n1 entry was left out", 3),
            (("import", "--browser", "firefox"), 0, "Imported 1 link in 1 group\n1 entry", 4),
            (("import", "--browser", "firefox"), 0, "Imported 0 links in 0 groups, 1 already there", 4),
            (("import", "--browser", "vivaldi"), 1, "found those of: Firefox, Chromium.", 4),
            (("import", "--browser", "firefox", "--replace"), 64, "cannot --replace", 4),
        ]
        for words, status, text, groups in cases:
            code, output = stored.run_again(*words)
            self.assertNotIn("CRITICAL", output, words)
            self.assertEqual(code, status, f"{words}: {output}")
            self.assertIn(text, output, words)
            self.assertEqual(len(stored.library()), groups, words)
        titles = [g["title"] for g in stored.library()]
        self.assertEqual(titles, ["Tools", "Bookmarks bar / Dev", "Mobile bookmarks",
                                  "Bookmarks Toolbar"])
        tracker = stored.library()[1]["links"][0]
        self.assertEqual((tracker["title"], tracker["actionType"], tracker["icon"]),
                         ("<b>Tracker</b>", "Chrome", ""))

    def test_from_a_browser_on_the_board_lists_them_and_undo_takes_the_import_back(self):
        program = self.start(one_group([link("L1", "Kept", "Chrome", "https://kept.example/")]))
        self.make_browsers(program)
        before = program.library()

        def alert():
            return next((w for w in program.windows() if "buttons" in w and w["visible"]), None)

        program.evaluate("document.getElementById('import-browser').click(); true")
        shown = wait_for(alert, what="the list of browsers")
        self.assertEqual((shown["text"], shown["buttons"]),
                         ("Import bookmarks from a browser", ["Firefox", "Chromium", "Cancel"]))
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)
        wait_for(lambda: not alert(), what="the list to close")
        self.assertEqual(program.library(), before)

        program.evaluate("document.getElementById('import-browser').click(); true")
        wait_for(alert, what="the list of browsers again")
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=10)  # Firefox
        wait_for(lambda: "Imported 1 link in 1 group" in program.board_text(),
                 what="the summary in the board")
        wait_for(lambda: len(program.library()) == 2, what="the import saved")
        wait_for(lambda: "Get Involved" in program.board_text(), what="the imported link on the board")
        # A terminal's import goes to the running board too.
        code, output = program.run_again("import", "--browser", "chromium")
        self.assertEqual((code, output.splitlines()[0]),
                         (0, "Imported 2 links in 2 groups, 1 already there"), output)
        wait_for(lambda: "<b>Tracker</b>" in program.board_text(), what="the title as text")
        # The board shows the import before the notice that offers its Undo.
        wait_for(lambda: program.evaluate("!!document.querySelector('#notices .notice-action')"),
                 what="the notice's Undo")
        program.evaluate("document.querySelector('#notices .notice-action').click(); true")
        wait_for(lambda: len(program.library()) == 2, what="one Undo taking the terminal's import back")
        # The file is replaced a moment before the board is drawn anew.
        wait_for(lambda: "Tracker" not in (t := program.board_text()) and "Get Involved" in t,
                 what="the board without the terminal's import")
