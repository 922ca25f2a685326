"""The command line: list, run, export and import, handed to the running
program when there is one (its board shows the change at once) and done on
the stored library, with no window, when there is none."""

import json
import os
import subprocess
import time
import unittest

from desktop_case import EXE, MAIN_WINDOW, ProgramCase, link, one_group
from vantarel_driver import Program, template_folder, wait_for
from desktop_case import SOURCE_RESOURCES


def backup(title):
    return [dict(one_group([link("N1", "Imported link", "Finder", "/tmp")])[0], id="NEW", title=title)]


class CommandLineStoreTest(ProgramCase):
    """No program running: each command acts on library.json and ends."""

    def setUp(self):
        super().setUp()
        templates = template_folder(SOURCE_RESOURCES, self.scratch)
        self.stored = Program(EXE, self.scratch, templates)
        made = os.path.join(self.scratch, "made by the link")
        self.made = made
        os.makedirs(self.stored.folder)
        with open(self.stored.library_path, "w") as f:
            json.dump(one_group([link("L1", "Touch file", "Shell", f"touch '{made}'"),
                                 link("L2", "Mail work", "Finder", "/tmp"),
                                 link("L3", "Mail home", "Finder", "/tmp")]), f)

    def command(self, *words):
        started = time.monotonic()
        code, output = self.stored.run_again(*words)
        return code, output, time.monotonic() - started

    def test_a_table_of_invocations(self):
        with open(os.path.join(self.scratch, "in.json"), "w") as f:
            json.dump(backup("From backup"), f)
        with open(os.path.join(self.scratch, "broken.json"), "w") as f:
            f.write("[{")
        out = os.path.join(self.scratch, "out.json")
        cases = [
            (("list",), 0, "Touch file", 1),
            (("run", "touch"), 0, "Started \u201cTouch file\u201d", 1),
            (("run", "nothing", "like", "it"), 1, "no link matches", 1),
            (("run", "mail"), 2, "Mail home", 1),
            (("export", out), 0, "Exported 1 group", 1),
            (("import", os.path.join(self.scratch, "broken.json"), "--merge"), 1,
             "not a library backup", 1),
            (("import", os.path.join(self.scratch, "absent.json"), "--merge"), 1, "could not read", 1),
            (("import", os.path.join(self.scratch, "in.json"), "--merge"), 0, "Added 1 group", 2),
            (("import", os.path.join(self.scratch, "in.json"), "--replace"), 0, "kept as", 1),
            (("import", "x.json"), 64, "usage:", 1),
        ]
        for words, status, text, groups in cases:
            code, output, _ = self.command(*words)
            self.assertNotIn("CRITICAL", output, words)
            self.assertEqual(code, status, f"{words}: {output}")
            self.assertIn(text, output, words)
            self.assertEqual(len(self.stored.library()), groups, words)
        wait_for(lambda: os.path.exists(self.made), what="the link run from the terminal")
        with open(out) as f:
            self.assertEqual(json.load(f)[0]["title"], "Tools")
        self.assertEqual(self.stored.library()[0]["title"], "From backup")
        # list --json prints the file itself, byte for byte.
        done = subprocess.run([EXE, "list", "--json"], env=self.stored.env, capture_output=True)
        with open(self.stored.library_path, "rb") as f:
            self.assertEqual(done.stdout, f.read())
        # No board was started for any of them.
        found = subprocess.run(["xdotool", "search", "--name", MAIN_WINDOW], capture_output=True)
        self.assertEqual(found.stdout, b"")


class CommandLineRunningTest(ProgramCase):
    def test_a_change_from_the_terminal_shows_on_the_running_board(self):
        program = self.start(one_group([link("L1", "Kept", "Finder", "/tmp")]))
        backup_file = os.path.join(self.scratch, "in.json")
        with open(backup_file, "w") as f:
            json.dump(backup("Arrived from the terminal"), f)
        code, output = program.run_again("import", backup_file, "--merge")
        self.assertEqual((code, output.strip()), (0, "Added 1 group"))
        wait_for(lambda: "Arrived from the terminal" in program.board_text(),
                 what="the imported group on the board")
        wait_for(lambda: len(program.library()) == 2, what="the merged library saved")
        code, output = program.run_again("list")
        self.assertEqual(code, 0)
        self.assertIn("Arrived from the terminal\n  Imported link", output)
        # The running program's answer and status reach this terminal.
        code, output = program.run_again("run", "zzz")
        self.assertEqual(code, 1)
        self.assertIn("no link matches", output)
        self.assertIsNone(program.process.poll())

    def test_toggle_and_show_still_reach_the_running_window(self):
        program = self.start(one_group([]))
        visible = self.main_window_visible
        for words, shown in ((("--toggle",), False), (("--toggle",), True), (("--toggle",), False),
                             (("--show",), True), (("--show",), True)):
            code, output = program.run_again(*words)
            self.assertEqual(code, 0, output)
            wait_for(lambda: visible() == shown, what=f"{words} to leave the window {shown}")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
