"""The global shortcut on sway, which has no portal for it and is configured
by a file: the board tells the exact line, and that line, once in sway's
config, toggles the window. One headless sway for the class, keys pressed
through a virtual keyboard (real_desktops.Sway). Run by run-session-test.sh
as an unprivileged user."""

import os
import re
import unittest

from desktop_case import EXE, RealDesktopCase, one_group
from real_desktops import CoverWindow, Sway
from vantarel_driver import wait_for

UNAVAILABLE = "No global shortcut on this desktop"
# Not on PATH here: the line names the program by its path.
LINE = f"bindsym Mod4+Shift+l exec {os.path.realpath(EXE)} --toggle"


class SwayShortcutTest(RealDesktopCase):
    desktop_type = Sway

    def press_shortcut(self):
        self.desktop.press(["logo", "shift"], "l")

    def test_the_advised_line_toggles_the_window_and_brings_it_in_front(self):
        self.start(one_group([]), extra_env=self.desktop.client_env())
        notice = self.wait_notice(UNAVAILABLE)
        self.assertIn("~/.config/sway/config", notice)
        lines = re.findall(r"bindsym .*? --toggle", notice)
        self.assertEqual(lines, [LINE])
        self.desktop.add_to_config(lines[0])
        wait_for(self.summoned, what="the board shown, in front, the keys in the find box")
        self.press_shortcut()
        wait_for(lambda: self.state() == (False, False), what="the shortcut to hide it")
        self.press_shortcut()
        wait_for(self.summoned, what="the shortcut to show it in front")
        # Shown but another window has the focus: to the front, not hidden.
        cover = CoverWindow(self.desktop.client_env())
        self.addCleanup(cover.stop)
        wait_for(lambda: self.state() == (True, False), what="the cover to take the focus")
        self.press_shortcut()
        wait_for(self.summoned, what="the shortcut to bring the board to the front")


if __name__ == "__main__":
    unittest.main()
