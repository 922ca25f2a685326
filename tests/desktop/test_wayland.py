"""The real program natively on Wayland, on a compositor with no input
devices at all (run-wayland-test.sh): windows, sheets and modals are placed
without a pointer or keyboard, and nothing logs a critical beyond the
toolkit's own (checked after each test by ProgramCase)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import MAIN_WINDOW, ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402


class WaylandTest(ProgramCase):
    def setUp(self):
        super().setUp()
        # Elsewhere GTK would quietly use X11 and test nothing of this.
        self.assertNotIn("DISPLAY", os.environ, "run under run-wayland-test.sh")
        self.assertEqual(os.environ.get("GDK_BACKEND"), "wayland")

    def start_with_a_link(self):
        return self.start(one_group([link("L1", "Notes folder", "Finder", "/tmp")]))

    def shown(self, key):
        """The visible window the test hook describes with `key`, if any."""
        return next((w for w in self.program.windows() if key in w and w["visible"]), None)

    def open_link_dialog(self):
        self.program.post({"action": "editLink", "groupId": "G1", "linkId": "L1"})
        dialog = wait_for(lambda: (w := self.program.window("Edit Link")) and w["visible"] and w,
                          what="the Edit Link sheet")
        wait_for(lambda: self.program.page_ready("dialog"), what="the dialog page")
        return dialog

    def test_the_board_shows_and_a_sheet_opens_and_closes(self):
        program = self.start_with_a_link()
        main = program.window(MAIN_WINDOW)
        self.assertEqual((main["visible"], main["width"], main["height"]), (True, 900, 650))
        wait_for(lambda: "Notes folder" in program.board_text(), what="the link on the board")

        dialog = self.open_link_dialog()
        self.assertTrue(dialog["modal"] and dialog["transient"])
        # The page's size, whatever the title bar and shadows GTK draws here.
        self.assertEqual((dialog["width"], dialog["height"]), (700, 460))
        program.post({"action": "cancel"}, target="dialog")
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="the sheet to close")
        self.assertTrue(self.main_window_visible())
        # The board still answers once its sheet is gone.
        self.assertIn("Notes folder", program.board_text())

    # Nothing can answer a modal here (no keyboard, no pointer): each test
    # ends with it open and the program is stopped under it.
    def test_an_alert_opens_over_the_board(self):
        program = self.start_with_a_link()
        program.post({"action": "deleteGroup", "groupId": "G1"})
        alert = wait_for(lambda: self.shown("buttons"), what="the alert")
        self.assertEqual(alert["buttons"], ["Delete", "Cancel"])
        self.assertTrue(alert["modal"] and alert["transient"])

    def test_the_application_chooser_opens_over_the_link_dialog(self):
        self.start_with_a_link()
        self.open_link_dialog()
        self.program.post({"action": "browseApp"}, target="dialog")
        chooser = wait_for(lambda: self.shown("apps"), what="the application chooser")
        self.assertEqual(chooser["title"], "Choose Application")
        self.assertTrue(chooser["modal"] and chooser["transient"])


if __name__ == "__main__":
    unittest.main()
