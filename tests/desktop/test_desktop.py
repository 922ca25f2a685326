"""End-to-end tests of the desktop program: the real executable under Xvfb
with a private D-Bus session, driven through its pages."""

import glob
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import EXE, ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import descendant_names, process_table, wait_for, zombie_children  # noqa: E402


def environ_of(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


class DesktopTest(ProgramCase):
    def test_first_start_writes_the_example_library_and_shows_it(self):
        program = self.start()
        groups = program.library()
        self.assertEqual(len(groups), 4)
        self.assertEqual(oct(os.stat(program.folder).st_mode & 0o777), "0o700")
        text = wait_for(lambda: all(g["title"] in (t := program.board_text()) for g in groups)
                        and t, what="the example groups on the board")
        for group in groups:
            self.assertIn(group["title"], text)
        main = program.window("Shortcuts Manager")
        self.assertEqual((main["visible"], main["width"], main["height"]), (True, 900, 650))

    def test_a_shell_link_starts_its_command(self):
        made = os.path.join(self.scratch, "made by the link")
        program = self.start(one_group([link("L1", "Touch", "Shell", f"touch '{made}'")]))

        def children():
            return {child for child, (parent, _, _) in process_table().items()
                    if parent == program.process.pid}
        before = children()
        program.post({"action": "click", "linkId": "L1"})
        wait_for(lambda: os.path.exists(made), what="the file the link's command creates")
        # The started shell ends right after: it must be reaped, not left a zombie.
        wait_for(lambda: not (children() - before), what="the ended shell to be reaped")
        self.assertEqual(zombie_children(program.process.pid), [])
        self.assertIn("DEBUG:", program.log())

    def test_moving_a_group_is_saved(self):
        program = self.start(one_group([]))
        program.post({"action": "moveGroup", "groupId": "G1", "x": 345, "y": 210})
        wait_for(lambda: (program.library()[0]["x"], program.library()[0]["y"]) == (345, 210),
                 what="the new position in library.json")

    def test_editing_a_link_in_the_dialog_saves_and_reloads_the_board(self):
        program = self.start(one_group([link("L1", "Old title", "Finder", "/tmp")]))
        web_processes = lambda: descendant_names(program.process.pid).count("WebKitWebProces")  # noqa: E731,E501
        before = web_processes()
        program.post({"action": "editLink", "groupId": "G1", "linkId": "L1"})
        dialog = wait_for(lambda: program.window("Edit Link"), what="the Edit Link window")
        self.assertTrue(dialog["visible"] and dialog["modal"] and dialog["transient"])
        self.assertEqual((dialog["width"], dialog["height"]), (700, 460))
        wait_for(lambda: program.page_ready("dialog"), what="the dialog page")
        # The dialog's view shares the board's web process.
        self.assertEqual((before, web_processes()), (1, 1))
        program.post({"action": "save", "title": "New title", "actionType": "Finder",
                      "payload": "/tmp", "icon": "", "color": "#3b82f6"}, target="dialog")
        wait_for(lambda: program.library()[0]["links"][0]["title"] == "New title",
                 what="the new title in library.json")
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="the dialog to close")
        wait_for(lambda: "New title" in program.board_text(), what="the board to show the new title")

    def test_escape_closes_a_dialog_whose_template_is_missing(self):
        program = self.start(one_group([link("L1", "A link", "Finder", "/tmp")]),
                             without=("dialog.html",))
        program.post({"action": "editLink", "groupId": "G1", "linkId": "L1"})
        wait_for(lambda: program.window("Edit Link"), what="the Edit Link window")
        wait_for(lambda: program.page_ready("dialog"), what="the error page")
        self.assertIn("dialog.html", program.evaluate("document.body.innerText", "dialog"))
        window_id = subprocess.run(["xdotool", "search", "--sync", "--name", "Edit Link"],
                                   capture_output=True, text=True, timeout=10).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True, timeout=10)
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="Escape to close the dialog")

    def test_deleting_a_group_asks_in_a_modal_alert(self):
        program = self.start(one_group([]))

        def alert():
            return next((w for w in program.windows() if "buttons" in w and w["visible"]), None)

        def answer(key):
            program.post({"action": "deleteGroup", "groupId": "G1"})
            shown = wait_for(alert, what="the alert")
            subprocess.run(["xdotool", "key", key], check=True, timeout=10)
            wait_for(lambda: not alert(), what="the alert to close")
            return shown

        shown = answer("Escape")  # dismissed: nothing deleted
        self.assertEqual((shown["text"], shown["secondaryText"], shown["buttons"]),
                         ("Delete this group?", "All links in \u201cTools\u201d will be deleted.",
                          ["Delete", "Cancel"]))
        self.assertTrue(shown["modal"] and shown["transient"])
        time.sleep(0.3)
        self.assertEqual(len(program.library()), 1)
        answer("Return")  # the first button is the default
        wait_for(lambda: program.library() == [], what="the group to be deleted")

    def test_export_proposes_a_json_file_and_writes_the_library(self):
        program = self.start(one_group([link("L1", "Kept", "Finder", "/tmp")]))
        program.post({"action": "exportData"})
        chooser = wait_for(lambda: next((w for w in program.windows() if "chooser" in w
                                         and w["visible"]), None), what="the save chooser")
        self.assertEqual((chooser["chooser"], chooser["currentName"], chooser["filters"]),
                         ("save", "Vantarel-backup.json", ["JSON"]))
        self.assertTrue(chooser["modal"] and chooser["transient"])
        target = os.path.join(self.scratch, "backup.json")
        # Typing a whole path into the name field saves there.
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True, timeout=10)
        subprocess.run(["xdotool", "type", "--delay", "5", target], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=10)
        wait_for(lambda: os.path.exists(target), what="the backup file")
        with open(target, encoding="utf-8") as f:
            self.assertEqual(json.load(f), program.library())

    def test_an_unreadable_library_is_kept_aside_and_the_example_used(self):
        broken = b'[{"id": "G1", "title": "Mine", truncated'
        program = self.start(library_bytes=broken)
        kept = glob.glob(os.path.join(program.folder, "library.unreadable-*.json"))
        self.assertEqual(len(kept), 1)
        with open(kept[0], "rb") as f:
            self.assertEqual(f.read(), broken)
        groups = program.library()
        self.assertEqual(len(groups), 4)
        wait_for(lambda: groups[0]["title"] in program.board_text(), what="the example board")

    def test_a_second_start_shows_the_running_window_and_ends(self):
        program = self.start(one_group([]))
        code, _ = program.run_again("--toggle")
        self.assertEqual(code, 0)
        wait_for(lambda: not program.window("Shortcuts Manager")["visible"],
                 what="--toggle to hide the window")
        code, _ = program.run_again()
        self.assertEqual(code, 0)
        wait_for(lambda: program.window("Shortcuts Manager")["visible"],
                 what="the second start to show the window")
        self.assertIsNone(program.process.poll())
        # Other tests may run their own instance at the same time: count only
        # the processes of this test's configuration.
        running = subprocess.run(["pgrep", "-x", "-f", EXE], capture_output=True, text=True)
        marker = ("XDG_CONFIG_HOME=" + program.config).encode()
        ours = [pid for pid in running.stdout.split() if marker in environ_of(pid)]
        self.assertEqual(ours, [str(program.process.pid)])

    def test_the_global_shortcut_toggles_the_window(self):
        self.start(one_group([]))
        visible = self.main_window_visible
        # Extra modifiers held with the shortcut do not stop it.
        for keys in ("super+shift+l", "super+shift+alt+l"):
            for shown in (False, True):
                subprocess.run(["xdotool", "key", keys], check=True, timeout=10)
                wait_for(lambda: visible() == shown,
                         what=f"{keys} to {'show' if shown else 'hide'} the window")
        # Super+L alone is not the shortcut.
        subprocess.run(["xdotool", "key", "super+l"], check=True, timeout=10)
        time.sleep(0.5)
        self.assertTrue(visible())

    def test_holding_the_shortcut_toggles_once(self):
        self.start(one_group([]))
        visible = self.main_window_visible
        subprocess.run(["xdotool", "keydown", "super+shift+l"], check=True, timeout=10)
        try:
            wait_for(lambda: not visible(), what="the press to hide the window")
            # Held past the auto-repeat delay; a repeat that toggled would
            # show the window again.
            seen = set()
            deadline = time.monotonic() + 1.5
            while time.monotonic() < deadline:
                seen.add(visible())
        finally:
            subprocess.run(["xdotool", "keyup", "super+shift+l"], check=True, timeout=10)
        self.assertEqual(seen, {False})
        # Handled after every repeat: the next press shows the window only if
        # the held one toggled an odd number of times.
        subprocess.run(["xdotool", "key", "super+shift+l"], check=True, timeout=10)
        wait_for(visible, what="the next press to show the window")

    def test_quit_from_the_board_ends_the_program(self):
        program = self.start(one_group([]))
        program.post({"action": "quit"}, later=True)
        self.assertEqual(program.process.wait(timeout=15), 0)


class CommandLineTest(unittest.TestCase):
    def test_version_and_help(self):
        done = subprocess.run([EXE, "--version"], capture_output=True, text=True, timeout=20)
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout, r"^vantarel \d+\.\d+")
        done = subprocess.run([EXE, "--help"], capture_output=True, text=True, timeout=20)
        self.assertEqual(done.returncode, 0)
        self.assertIn("--toggle", done.stdout)


if __name__ == "__main__":
    unittest.main()
