"""End-to-end tests of the link dialog's pickers: the application chooser and
the folder chooser, as the real program shows them under Xvfb."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

ENTRY = """[Desktop Entry]
Type=Application
Name={name}
Exec={exec} %F
Icon=text-editor
{extra}
"""


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, timeout=30,
                          capture_output=True, text=True).stdout


def focus(title):
    """Gives the keyboard to the window of that title: there is no window
    manager to do it."""
    window_id = xdotool("search", "--sync", "--name", f"^{title}$").split()[0]
    xdotool("windowfocus", "--sync", window_id)


class PickerCase(ProgramCase):
    def shown(self, key):
        """The visible window the test hook describes with `key`, if any."""
        return next((w for w in self.program.windows() if key in w and w["visible"]), None)

    def field(self, name):
        return self.program.evaluate(f"document.getElementById('{name}').value", "dialog")

    def open_dialog(self, message, title):
        self.program.post(message)
        wait_for(lambda: self.program.window(title), what=f"the {title} window")
        wait_for(lambda: self.program.page_ready("dialog"), what="the dialog page")


class AppChooserTest(PickerCase):
    def write_entries(self, data_home):
        """Stand-in applications in the program's own data folder: two listed,
        one hidden from menus."""
        folder = os.path.join(data_home, "applications")
        os.makedirs(folder)
        self.started = os.path.join(self.scratch, "started")
        logger = os.path.join(self.scratch, "logger.sh")
        with open(logger, "w") as f:
            f.write(f'#!/bin/sh\necho "$@" >> "{self.started}"\n')
        os.chmod(logger, 0o755)
        for entry_id, name, extra in (("vantarel-standin-editor", "Stand-in Editor", ""),
                                      ("vantarel-aardvark", "aardvark Notes", ""),
                                      ("vantarel-hidden", "Hidden Helper", "NoDisplay=true")):
            with open(os.path.join(folder, entry_id + ".desktop"), "w") as f:
                f.write(ENTRY.format(name=name, exec=logger, extra=extra))

    def test_an_application_chosen_by_typing_fills_the_dialog(self):
        data_home = os.path.join(self.scratch, "data")
        self.write_entries(data_home)
        program = self.start(one_group([]), extra_env={"XDG_DATA_HOME": data_home})
        self.open_dialog({"action": "addLink", "groupId": "G1"}, "Add New Link")
        program.post({"action": "browseApp"}, target="dialog")
        chooser = wait_for(lambda: self.shown("apps"), what="the application chooser")
        self.assertEqual(chooser["title"], "Choose Application")
        self.assertTrue(chooser["modal"] and chooser["transient"])
        apps = chooser["apps"]
        self.assertIn("Stand-in Editor", apps)
        self.assertNotIn("Hidden Helper", apps)
        # By name whatever the case: a plain byte order puts "S" before "a".
        self.assertLess(apps.index("aardvark Notes"), apps.index("Stand-in Editor"))
        self.assertEqual((chooser["filter"], chooser["selected"]), ("", apps[0]))

        # "standin" is only in the entry id, not in the name.
        focus("Choose Application")
        xdotool("type", "--delay", "20", "standin")
        filtered = wait_for(lambda: (w := self.shown("apps")) and w["filter"] == "standin" and w,
                            what="the typed filter")
        self.assertEqual((filtered["apps"], filtered["selected"]),
                         (["Stand-in Editor"], "Stand-in Editor"))
        xdotool("key", "Return")
        wait_for(lambda: not self.shown("apps"), what="the chooser to close")
        wait_for(lambda: self.field("payload") == "vantarel-standin-editor",
                 what="the entry id in the payload field")
        self.assertEqual(self.field("title"), "Stand-in Editor")
        self.assertFalse(os.path.exists(self.started))  # chosen, not started

    def test_escape_gives_nothing(self):
        program = self.start(one_group([link("L1", "Kept", "App", "kept-app")]))
        self.open_dialog({"action": "editLink", "groupId": "G1", "linkId": "L1"}, "Edit Link")
        program.post({"action": "browseApp"}, target="dialog")
        wait_for(lambda: self.shown("apps"), what="the application chooser")
        focus("Choose Application")
        xdotool("key", "Escape")
        wait_for(lambda: not self.shown("apps"), what="Escape to close the chooser")
        self.assertEqual((self.field("payload"), self.field("title")), ("kept-app", "Kept"))
        self.assertTrue(program.window("Edit Link")["visible"])


class FolderChooserTest(PickerCase):
    def folder_shown(self):
        """The open folder chooser once it is in its folder: GTK takes the
        folder it is given in only after looking it up."""
        chooser = self.shown("chooser")
        return chooser if chooser and chooser["currentFolder"] else None

    def test_it_starts_in_the_typed_folder_and_opens_it_with_nothing_selected(self):
        folder = os.path.join(self.scratch, "work folder")
        for sub in ("a first", "b second"):
            os.makedirs(os.path.join(folder, sub))
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("notes")
        program = self.start(one_group([link("L1", "Docs", "Finder", "/tmp")]))
        self.open_dialog({"action": "editLink", "groupId": "G1", "linkId": "L1"}, "Edit Link")
        home = program.home
        cases = (
            ("", home),
            (folder, folder),
            (folder + "/", folder),
            (os.path.join(folder, "notes.txt"), folder),
            (os.path.join(folder, "gone", "deeper"), folder),
            ("https://example.com/a/b", home),
        )
        for typed, expected in cases:
            program.post({"action": "browse", "actionType": "Finder", "path": typed},
                         target="dialog")
            chooser = wait_for(self.folder_shown, what="the folder chooser in a folder")
            self.assertEqual((chooser["chooser"], chooser["currentFolder"]), ("folder", expected),
                             f"typed {typed!r}")
            focus("Choose Folder")
            xdotool("key", "Escape")
            wait_for(lambda: not self.shown("chooser"), what="the chooser to close")
        self.assertEqual(self.field("payload"), "/tmp")  # every one cancelled

        # Open with no subfolder selected chooses the folder shown.
        program.post({"action": "browse", "actionType": "Finder", "path": folder},
                     target="dialog")
        wait_for(lambda: (w := self.folder_shown()) and w["currentFolder"] == folder,
                 what="the folder chooser in the typed folder")
        focus("Choose Folder")
        xdotool("key", "alt+o")
        wait_for(lambda: not self.shown("chooser"), what="Open to close the chooser")
        wait_for(lambda: self.field("payload") == folder, what="the folder in the payload field")


if __name__ == "__main__":
    unittest.main()
