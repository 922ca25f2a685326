"""The library on disk under the real program: killed in the middle of saving,
and saving onto a disk with no room left."""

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
from vantarel_driver import Program, private_bus_daemon, wait_for  # noqa: E402

APP_ID = "org.vantarel.Vantarel"
STEP = 3          # moves of one round go base, base + STEP, ...
ROUND = 100000    # bases of rounds lie this far apart
START_X = 20      # where one_group puts the group


def name_owned():
    done = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{APP_ID}"],
        capture_output=True, text=True, timeout=10)
    return "boolean true" in done.stdout


def temporaries(folder):
    return glob.glob(os.path.join(folder, ".*.tmp"))


def notices(program):
    return program.evaluate(
        "Array.from(document.querySelectorAll('.notice')).map(n => n.innerText).join('\\n')")


class StorageTest(ProgramCase):
    def stream_moves(self, program, base):
        """Starts the page posting moves of the group, one every 2 ms, with
        x = base + STEP * i and y telling i: each is saved as it comes."""
        program.evaluate(f"""
            let i = 0;
            setInterval(() => {{
                window.webkit.messageHandlers.vantarel.postMessage(
                    {{action: 'moveGroup', groupId: 'G1', x: {base} + {STEP} * i, y: 40 + i % 500}});
                i++;
            }}, 2);
            true""")

    def check_stored(self, program, bases):
        """The library parses and holds the state after one of the moves sent
        (or the first one); gives the stored x."""
        with open(program.library_path, "rb") as f:
            text = f.read()
        try:
            groups = json.loads(text.decode("utf-8"))
        except ValueError as error:
            self.fail(f"library.json does not parse after a kill ({error}): {text[:200]!r}")
        x, y = groups[0]["x"], groups[0]["y"]
        if (x, y) == (START_X, 20):
            return x
        base = max((b for b in bases if b <= x), default=None)
        self.assertIsNotNone(base, f"x={x} was never sent")
        self.assertEqual((x - base) % STEP, 0, f"x={x} was never sent")
        self.assertEqual(y, 40 + (x - base) // STEP % 500, f"({x}, {y}) is no state that was sent")
        return x

    def test_killed_at_any_moment_the_library_is_one_it_saved(self):
        # Big enough that writing it takes a while.
        program = self.start(one_group([link(f"L{i}", f"Link number {i}", "Finder", "/tmp")
                                        for i in range(1000)]))
        rng = random.Random(os.environ.get("VANTAREL_KILL_SEED", "kills"))
        stored, bases, kills, cut_short = START_X, [], 0, 0
        deadline = time.monotonic() + 90
        # At least 10 kills however slow the machine, more while time allows.
        while kills < 10 or (kills < 200 and time.monotonic() < deadline):
            base = ROUND * (kills + 1)
            bases.append(base)
            self.stream_moves(program, base)
            time.sleep(rng.uniform(0.02, 0.4))
            program.process.send_signal(signal.SIGKILL)
            program.process.wait()
            kills += 1
            with open(program.output, "rb") as f:
                self.assertNotIn(b"CRITICAL", f.read())

            now = self.check_stored(program, bases)
            self.assertGreaterEqual(now, stored, "a save already on disk was lost")
            stored = now
            left = temporaries(program.folder)
            cut_short += bool(left)
            # As if the next start came a while later: what a kill left is stale then.
            for path in left:
                os.utime(path, (time.time() - 120, time.time() - 120))

            wait_for(lambda: not name_owned(), what="the killed program's bus name to go")
            os.unlink(program.socket_path)
            program.start()
            self.assertEqual(temporaries(program.folder), [], "left over from the kill")
        print(f"{kills} kills, {cut_short} in the middle of a save", file=sys.stderr)
        self.assertEqual(self.check_stored(program, bases), stored)

    def test_a_second_program_in_another_session_may_not_write(self):
        first = self.start(one_group([]))
        # Its own session bus: the single-instance check does not see the first.
        bus = subprocess.Popen(private_bus_daemon(), stdout=subprocess.PIPE, text=True)
        self.addCleanup(bus.wait, timeout=10)
        self.addCleanup(bus.terminate)
        second = Program(EXE, self.scratch, first.env["VANTAREL_RESOURCES"],
                         {"DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip()})
        second.socket_path = second.env["VANTAREL_TEST_SOCKET"] = os.path.join(self.scratch, "2.sock")
        second.output = os.path.join(self.scratch, "second.log")
        self.addCleanup(second.stop)
        second.start()

        why = (f"Another Vantarel (process {first.process.pid}) is using this library;"
               " changes here will not be saved.")
        wait_for(lambda: why in notices(second), what="the second program to tell why")
        first.post({"action": "moveGroup", "groupId": "G1", "x": 346, "y": 211})
        wait_for(lambda: first.library()[0]["x"] == 346, what="the first program's save")
        second.post({"action": "moveGroup", "groupId": "G1", "x": 345, "y": 210})
        time.sleep(0.5)
        self.assertEqual(first.library()[0]["x"], 346)
        for program in (first, second):
            self.assertNotIn("CRITICAL", program.log())

    def mount_small_disk(self, path):
        os.makedirs(path, exist_ok=True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", path],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest(f"cannot mount a small file system here: {done.stderr.strip()}")
        # Cleanups run after tearDown has stopped the program.
        self.addCleanup(subprocess.run, ["umount", "-l", path], check=False)

    def test_a_full_disk_keeps_the_old_library_and_the_program_running(self):
        self.mount_small_disk(os.path.join(self.scratch, "config"))
        program = self.start(one_group([]))
        with open(program.library_path, "rb") as f:
            before = f.read()
        filler = os.path.join(program.config, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(fd, b"\0" * 4096):  # the disk counts whole pages
                pass
        except OSError:  # no room left
            pass
        finally:
            os.close(fd)

        program.post({"action": "moveGroup", "groupId": "G1", "x": 345, "y": 210})
        told = wait_for(lambda: "No space left on device" in (t := notices(program)) and t,
                        what="the board to tell the save failed")
        self.assertIn("could not be saved", told)
        with open(program.library_path, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(temporaries(program.folder), [])
        self.assertIsNone(program.process.poll())

        os.unlink(filler)
        program.post({"action": "moveGroup", "groupId": "G1", "x": 346, "y": 211})
        wait_for(lambda: program.library()[0]["x"] == 346, what="the save once there is room")
        self.assertNotIn("CRITICAL", program.log())

    def test_rapid_moves_then_quit_store_the_last_state_through_a_failed_write(self):
        self.mount_small_disk(os.path.join(self.scratch, "config"))
        links = [link(f"L{i}", f"Link number {i}", "Finder", "/tmp") for i in range(30)]
        program = self.start(one_group(links))
        # 100 moves, 2 ms apart: 30 with room, 40 with the disk full, 30 with
        # room again, and quit posted right behind the last one.
        program.evaluate("""
            window.moved = 0;
            const post = body => window.webkit.messageHandlers.vantarel.postMessage(body);
            const timer = setInterval(() => {
                if (window.moved == 30 && !window.diskFull) return;
                if (window.moved == 70 && !window.roomAgain) return;
                window.moved++;
                post({action: 'moveGroup', groupId: 'G1', x: 1000 + window.moved,
                      y: 40 + window.moved});
                if (window.moved == 100) {
                    clearInterval(timer);
                    post({action: 'quit'});
                }
            }, 2);
            true""")
        wait_for(lambda: program.evaluate("window.moved") == 30, what="the first 30 moves")
        wait_for(lambda: program.library()[0]["x"] == 1030, what="the 30th move on disk")

        filler = os.path.join(program.config, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(fd, b"\0" * 4096):
                pass
        except OSError:  # no room left
            pass
        finally:
            os.close(fd)
        program.evaluate("window.diskFull = true")
        wait_for(lambda: program.evaluate("window.moved") == 70, what="the moves on a full disk")
        told = wait_for(lambda: "No space left on device" in (t := notices(program)) and t,
                        what="the board to tell a save failed")
        self.assertIn("could not be saved", told)
        self.assertEqual(program.library()[0]["x"], 1030, "a failed write changed the file")

        os.unlink(filler)
        program.evaluate("window.roomAgain = true")
        self.assertEqual(program.process.wait(timeout=30), 0)
        expected = one_group(links)
        expected[0].update(x=1100, y=140)
        self.assertEqual(program.library(), expected)
        self.assertEqual(temporaries(program.folder), [])


if __name__ == "__main__":
    unittest.main()
