"""The library on disk under the real program, where others reach it too: an
outside edit just before a change, a folder that cannot be written, a lock
that cannot be made, and a file far too big to read."""

import glob
import json
import os
import random
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import EXE, ProgramCase, link, one_group  # noqa: E402
from test_storage import name_owned, notices  # noqa: E402
from vantarel_driver import Program, private_bus_daemon, wait_for  # noqa: E402

HUGE = 100 << 30  # a sparse file of 100 GB
LIMIT_TEXT = "larger than the 256 MB a library or backup may be"


def replace_file(path, data):
    """What an editor does: a new file renamed over the old one."""
    with open(path + ".new", "wb") as f:
        f.write(data)
    os.rename(path + ".new", path)


def sparse(path):
    with open(path, "wb") as f:
        f.truncate(HUGE)


class StoreGuardTest(ProgramCase):
    def closed_folder(self, path):
        """Makes the folder one nothing may be added to (its files may still be
        written, root's too); gives how to open it again."""
        done = subprocess.run(["chattr", "+i", path], capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest(f"cannot close a folder here: {done.stderr.strip()}")
        undo = lambda: subprocess.run(["chattr", "-i", path], check=False)  # noqa: E731
        # Cleanups run after tearDown has stopped the program, before the scratch goes.
        self.addCleanup(undo)
        return undo

    def other_bus(self):
        """A session bus of its own: the single-instance check does not see across."""
        bus = subprocess.Popen(private_bus_daemon(), stdout=subprocess.PIPE, text=True)
        self.addCleanup(bus.wait, timeout=10)
        self.addCleanup(bus.terminate)
        return bus.stdout.readline().strip()

    def test_an_outside_edit_just_before_a_move_is_never_lost(self):
        program = self.start(one_group([link("L1", "Ours", "Finder", "/tmp")]))
        seen = set(glob.glob(os.path.join(program.folder, "library.outside-edit-*.json")))
        ways = []
        for round_, delay in enumerate((0, 0.05, 0.15)):
            theirs = one_group([link("T1", f"Theirs {round_}", "Finder", "/tmp")])
            theirs_bytes = json.dumps(theirs).encode()
            replace_file(program.library_path, theirs_bytes)
            time.sleep(delay)
            x = 500 + round_
            program.post({"action": "moveGroup", "groupId": "G1", "x": x, "y": 40})

            def settled():
                stored = program.library()
                return stored[0]["x"] == x and stored
            stored = wait_for(settled, what=f"the move after {delay * 1000:.0f} ms")
            titles = [each["title"] for each in stored[0]["links"]]
            if f"Theirs {round_}" in titles:
                ways.append("taken in")  # before the move, the move made on it
                continue
            kept = set(glob.glob(os.path.join(program.folder, "library.outside-edit-*.json"))) - seen
            self.assertEqual(len(kept), 1, f"after {delay * 1000:.0f} ms: the outside version is "
                                           f"neither in the library nor kept aside")
            where = kept.pop()
            seen.add(where)
            with open(where, "rb") as f:
                self.assertEqual(f.read(), theirs_bytes)
            wait_for(lambda: where in notices(program), what="the board to say where it was kept")
            ways.append("kept aside")
        print(f"outside edits: {ways}", file=sys.stderr)
        self.assertIsNone(program.process.poll())

    def test_a_read_only_folder_killed_mid_save_keeps_a_readable_library(self):
        # Where no file can be added beside it, the library is not written over in place.
        program = self.start(one_group([link(f"L{i}", f"Link number {i}", "Finder", "/tmp")
                                        for i in range(1000)]))
        with open(program.library_path, "rb") as f:
            before = f.read()
        writable_again = self.closed_folder(program.folder)
        rng = random.Random("read-only")
        for kill in range(5):
            program.evaluate("""
                let i = 0;
                setInterval(() => window.webkit.messageHandlers.vantarel.postMessage(
                    {action: 'moveGroup', groupId: 'G1', x: 1000 + i++, y: 40}), 2);
                true""")
            if kill == 0:
                told = wait_for(lambda: "cannot be written" in (t := notices(program)) and t,
                                what="the board to tell the folder cannot be written")
                self.assertIn("kept in memory", told)
            time.sleep(rng.uniform(0.02, 0.3))
            program.process.send_signal(signal.SIGKILL)
            program.process.wait()
            with open(program.library_path, "rb") as f:
                self.assertEqual(f.read(), before, "a save in a read-only folder changed the file")
            wait_for(lambda: not name_owned(), what="the killed program's bus name to go")
            os.unlink(program.socket_path)
            program.start()
            self.assertIn("1 group · 1000 links", program.board_text(), "the stored library is shown")

        # Writable again: the next change is saved.
        writable_again()
        program.post({"action": "moveGroup", "groupId": "G1", "x": 777, "y": 41})
        wait_for(lambda: program.library()[0]["x"] == 777, what="the save once it can be written")

    def test_with_dot_lock_impossible_no_second_writer_and_no_command_line_writer(self):
        folder = os.path.join(self.scratch, "config", "vantarel")
        os.makedirs(folder)
        os.symlink(os.path.join(self.scratch, "nowhere"), os.path.join(folder, ".lock"))
        first = self.start(one_group([]))
        why = (f"Another Vantarel (process {first.process.pid}) is using this library;"
               " changes here will not be saved.")

        address = self.other_bus()
        second = Program(EXE, self.scratch, first.env["VANTAREL_RESOURCES"],
                         {"DBUS_SESSION_BUS_ADDRESS": address})
        second.socket_path = second.env["VANTAREL_TEST_SOCKET"] = os.path.join(self.scratch, "2.sock")
        second.output = os.path.join(self.scratch, "second.log")
        self.addCleanup(second.stop)
        second.start()
        wait_for(lambda: why in notices(second), what="the second program to tell why")
        second.post({"action": "moveGroup", "groupId": "G1", "x": 345, "y": 210})
        first.post({"action": "moveGroup", "groupId": "G1", "x": 346, "y": 211})
        wait_for(lambda: first.library()[0]["x"] == 346, what="the first program's save")
        second.stop()

        # No program on that bus now: the command acts on the store itself, and is refused.
        backup = os.path.join(self.scratch, "backup.json")
        with open(backup, "w") as f:
            json.dump([dict(one_group([])[0], id="NEW", title="Replaced")], f)
        with open(first.library_path, "rb") as f:
            stored = f.read()
        code, output = second.run_again("import", backup, "--replace")
        self.assertEqual(code, 1, output)
        self.assertIn(why, output)
        with open(first.library_path, "rb") as f:
            self.assertEqual(f.read(), stored)
        self.assertEqual(glob.glob(os.path.join(folder, "library.before-replace-*")), [])
        self.assertTrue(os.path.islink(os.path.join(folder, ".lock")))
        self.assertNotIn("CRITICAL", second.full_log())

    def test_a_sparse_huge_library_and_backup_are_refused_with_the_program_running(self):
        folder = os.path.join(self.scratch, "config", "vantarel")
        os.makedirs(folder)
        library = os.path.join(folder, "library.json")
        sparse(library)
        program = self.start()
        told = wait_for(lambda: LIMIT_TEXT in (t := notices(program)) and t,
                        what="the board to say why the library was not read")
        self.assertIn("left where it is, untouched", told)
        self.assertEqual(os.path.getsize(library), HUGE)
        self.assertEqual(glob.glob(os.path.join(folder, "library*")), [library], "no copy, no example")

        program.post({"action": "moveGroup", "groupId": "G1", "x": 345, "y": 210})
        backup = os.path.join(self.scratch, "huge backup.json")
        sparse(backup)
        code, output = program.run_again("import", backup, "--merge")
        self.assertEqual(code, 1, output)
        self.assertIn(LIMIT_TEXT, output)
        self.assertIsNone(program.process.poll())
        self.assertEqual(os.path.getsize(library), HUGE)
        self.assertTrue(program.page_ready())


if __name__ == "__main__":
    unittest.main()
