"""The command line: list, run, export and import, handed to the running
program when there is one (its board shows the change at once) and done on
the stored library, with no window, when there is none; either way files are
where the command was typed."""

import json
import os
import subprocess
import time
import unittest

from desktop_case import EXE, MAIN_WINDOW, ProgramCase, link, one_group
from vantarel_driver import Program, template_folder, wait_for
from desktop_case import SOURCE_RESOURCES
from test_storage import name_owned



def backup(title):
    return [dict(one_group([link("N1", "Imported link", "Finder", "/tmp")])[0], id="NEW", title=title)]


BROKEN = link("L4", "Broken step", "Shell", "echo broken step >&2; exit 3")
# Leaves a program running on its error output: the command waits for the
# shell, as a terminal would, not for that program.
BACKGROUND = link("L6", "In the background", "Shell", "sleep 40 >/dev/null &")


def another_folder(scratch):
    """A folder that is neither the tests' nor the program's, with a backup
    and a file of someone else's in it."""
    folder = os.path.join(scratch, "elsewhere")
    os.makedirs(folder)
    with open(os.path.join(folder, "in.json"), "w") as f:
        json.dump(backup("From elsewhere"), f)
    with open(os.path.join(folder, "notes.txt"), "w") as f:
        f.write("notes")
    return folder


class FilesWhereTyped:
    """Export and import with relative names typed in another folder, and a
    Shell link that fails: the command waits for it and fails with it."""

    def check_from_another_folder(self, program):
        folder = another_folder(self.scratch)
        code, output = program.run_again("export", "out.json", cwd=folder)
        self.assertEqual(code, 0, output)
        self.assertIn(os.path.join(folder, "out.json"), output)
        with open(os.path.join(folder, "out.json")) as f:
            self.assertEqual(json.load(f)[0]["title"], "Tools")
        self.assertFalse(os.path.exists("out.json"), "written where the program runs")
        code, output = program.run_again("export", "notes.txt", cwd=folder)
        self.assertEqual(code, 1, output)
        self.assertIn("--force", output)
        with open(os.path.join(folder, "notes.txt")) as f:
            self.assertEqual(f.read(), "notes")
        code, output = program.run_again("export", "notes.txt", "--force", cwd=folder)
        self.assertEqual(code, 0, output)
        code, output = program.run_again("import", "in.json", "--merge", cwd=folder)
        self.assertEqual((code, output.strip()), (0, "Added 1 group"))
        wait_for(lambda: "From elsewhere" in [g["title"] for g in program.library()],
                 what="the backup from the other folder in the library")
        code, output = program.run_again("run", "broken", "step")
        self.assertEqual(code, 1, output)
        self.assertIn("Started \u201cBroken step\u201d", output)
        self.assertIn("\u201cBroken step\u201d failed with exit status 3", output)
        self.assertIn("broken step", output.split("exit status 3", 1)[1])
        code, output = program.run_again("run", "in", "the", "background")
        self.assertEqual(code, 0, output)


class CommandLineStoreTest(ProgramCase, FilesWhereTyped):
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
                                 link("L3", "Mail home", "Finder", "/tmp"), BROKEN,
                                 BACKGROUND]), f)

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
            (("run", "nothing", "like", "it"), 1, "no link or application matches", 1),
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


    def test_from_another_folder_and_a_failing_run(self):
        self.check_from_another_folder(self.stored)

    def test_a_window_started_while_a_command_waits_starts(self):
        with open(self.stored.library_path, "w") as f:
            json.dump(one_group([link("L5", "Wait for go", "Shell",
                                      f": > '{self.made}.waiting'; while [ ! -e '{self.made}.go' ];"
                                      " do sleep 0.1; done; exit 4")]), f)
        waiting = subprocess.Popen([EXE, "run", "wait", "for", "go"], env=self.stored.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            wait_for(lambda: os.path.exists(self.made + ".waiting"), what="the link's command")
            self.program = self.stored
            self.stored.start()
            self.assertIsNone(waiting.poll(), "the command ended before its link did")
            self.assertEqual(self.stored.run_again("list")[0], 0)
            open(self.made + ".go", "w").close()
            output = waiting.communicate(timeout=20)[0].decode()
        finally:
            if waiting.poll() is None:
                waiting.kill()
        self.assertEqual(waiting.returncode, 1, output)
        self.assertIn("failed with exit status 4", output)
        self.assertNotIn("Failed to register", self.stored.full_log())


    def test_a_window_started_during_a_long_import_waits_for_it(self):
        """The import holds the name while it works; the board, in a folder
        of its own but on the same bus, starts after it instead of failing."""
        big = os.path.join(self.scratch, "big.json")
        links = [link(f"B{i}", f"Link {i}", "Finder", "/tmp") for i in range(1000)]
        with open(big, "w") as f:
            json.dump([dict(one_group(links)[0], id=f"B{g}", title=f"Big {g}", collapsed=True)
                       for g in range(300)], f)
        importing = subprocess.Popen([EXE, "import", big, "--merge"], env=self.stored.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            wait_for(lambda: name_owned() or importing.poll() is not None,
                     what="the import to hold the name")
            home = os.path.join(self.scratch, "board")
            board = self.program = Program(EXE, home, template_folder(SOURCE_RESOURCES, home))
            os.makedirs(board.folder)
            with open(board.library_path, "w") as f:
                json.dump(one_group([link("L1", "Kept", "Finder", "/tmp")]), f)
            board.start()
            output = importing.communicate(timeout=120)[0].decode()
        finally:
            if importing.poll() is None:
                importing.kill()
        self.assertEqual((importing.returncode, output.strip()), (0, "Added 300 groups"))
        self.assertEqual([g["title"] for g in board.library()], ["Tools"])
        self.assertEqual(board.run_again("list")[0], 0)


class CommandLineRunningTest(ProgramCase, FilesWhereTyped):
    def test_from_another_folder_and_a_failing_run_told_in_the_board_too(self):
        program = self.start(one_group([link("L1", "Kept", "Finder", "/tmp"), BROKEN, BACKGROUND]))
        self.check_from_another_folder(program)
        wait_for(lambda: "failed with exit status 3" in program.board_text(),
                 what="the failed Shell command told in the board")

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
        self.assertIn("no link or application matches", output)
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
