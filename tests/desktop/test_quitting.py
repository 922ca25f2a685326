"""Every way out of the real program lands the changes made just before it."""

import glob
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

MOVES = 30


def board(groups, links_each):
    return [{"id": f"G{g}", "title": f"Group {g}", "x": 20 + 220 * (g % 8),
             "y": 20 + 270 * (g // 8), "w": 200, "h": 250, "headerColor": "#1a202c",
             "bgColor": "#2d3748", "icon": "", "collapsed": False,
             "links": [link(f"L{g}-{i}", f"Link {g}-{i}", "Finder", "/tmp")
                       for i in range(links_each)]}
            for g in range(groups)]


class QuittingTest(ProgramCase):
    def burst_then(self, program, ending):
        """Posts MOVES moves of the first group back to back from the page,
        then ends the program the way `ending` (page script) does."""
        program.evaluate(f"""
            setTimeout(() => {{
                const post = body => window.webkit.messageHandlers.vantarel.postMessage(body);
                for (let i = 1; i <= {MOVES}; i++)
                    post({{action: 'moveGroup', groupId: 'G0', x: 5000 + i, y: 40 + i}});
                {ending}
            }}, 50);
            true""")

    def assert_last_move_stored(self, program, what):
        self.assertEqual(program.process.wait(timeout=60), 0, what)
        first = program.library()[0]
        self.assertEqual((first["x"], first["y"]), (5000 + MOVES, 40 + MOVES),
                         f"{what}: the last move before quitting was lost")
        self.assertEqual(glob.glob(os.path.join(program.folder, ".*.tmp")), [], what)

    def test_the_board_quit_button_and_ctrl_q_after_a_burst_of_moves(self):
        endings = {
            "Quit button": "document.getElementById('quit').click();",
            "Ctrl+Q": "document.activeElement.dispatchEvent(new KeyboardEvent('keydown',"
                      " {key: 'q', code: 'KeyQ', ctrlKey: true, bubbles: true}));",
        }
        for groups, links_each in ((1, 20), (50, 20), (500, 20)):
            for name, ending in endings.items():
                for attempt in range(2):
                    what = f"{name} at {groups} x {links_each}, try {attempt + 1}"
                    with self.subTest(what):
                        program = self.start(board(groups, links_each))
                        self.burst_then(program, ending)
                        self.assert_last_move_stored(program, what)

    def test_a_terminate_signal_after_a_burst_of_moves(self):
        program = self.start(board(50, 20))
        self.burst_then(program, "window.burstDone = true;")
        # The signal comes once the page has posted all it had.
        wait_for(lambda: program.evaluate("window.burstDone === true"), what="the burst")
        program.process.send_signal(signal.SIGTERM)
        self.assert_last_move_stored(program, "SIGTERM")


if __name__ == "__main__":
    unittest.main()
