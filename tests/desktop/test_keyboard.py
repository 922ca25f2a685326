"""Keyboard-first launching: summon, type a few letters, Enter."""

import os
import subprocess
import unittest

from desktop_case import ProgramCase, link
from vantarel_driver import wait_for


def key(*names):
    subprocess.run(["xdotool", *names], check=True, timeout=10)


class KeyboardTest(ProgramCase):
    def test_summoned_typed_letters_find_the_link_and_enter_runs_it(self):
        made = os.path.join(self.scratch, "made by the link")
        other = os.path.join(self.scratch, "made by the other link")
        groups = [
            {"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 220, "h": 250,
             "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "", "collapsed": False,
             "links": [link("L1", "Képernyőfotó", "Shell", f"touch '{made}'")]},
            {"id": "G2", "title": "Other", "x": 300, "y": 20, "w": 220, "h": 250,
             "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "", "collapsed": True,
             "links": [link("L2", "Kepler notes", "Shell", f"touch '{other}'")]},
        ]
        program = self.start(groups)
        visible = self.main_window_visible
        program.run_again("--toggle")
        wait_for(lambda: not visible(), what="--toggle to hide the window")
        program.run_again("--toggle")
        wait_for(visible, what="--toggle to show the window")
        # Typed only once the keys would reach the find box: a loaded machine
        # hands over the focus late.
        wait_for(lambda: program.evaluate("document.hasFocus() && document.activeElement"
                                          " == document.getElementById('filter')") is True,
                 what="the shown window to give the find box the focus")
        key("type", "--delay", "30", "kepernyo")
        wait_for(lambda: program.evaluate("document.getElementById('filter').value") == "kepernyo",
                 what="the typed letters in the find box")
        key("key", "Return")
        wait_for(lambda: os.path.exists(made), what="Enter to run the one link that matches")
        self.assertFalse(os.path.exists(other))

        # Escape clears the query, a second Escape hides the window.
        key("key", "Escape")
        wait_for(lambda: program.evaluate("document.getElementById('filter').value") == "",
                 what="Escape to clear the query")
        self.assertTrue(visible())
        key("key", "Escape")
        wait_for(lambda: not visible(), what="a second Escape to hide the window")


if __name__ == "__main__":
    unittest.main()
