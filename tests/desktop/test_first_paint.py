"""The board is on screen at start next to a real, busy tray host: each of
many fresh programs starts beside xfce4-panel (under openbox) while the panel
takes in its tray item, and a screenshot of the window must show the example
library's groups where the page has laid them out."""

import json
import os
import re
import signal
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import EXE, MAIN_WINDOW, SOURCE_RESOURCES, ProgramCase  # noqa: E402
from panel_host import PanelHost, Screenshot, registered_items, window_id  # noqa: E402
from vantarel_driver import Program, template_folder, wait_for  # noqa: E402

STARTS = 30
# Once the page holds its groups they are painted within a frame or two; a
# lost frame stays lost (the reported window was still blank after 27 s), so
# the wait can be generous for a loaded machine.
PAINT_DEADLINE_S = 15.0
# A painted group is mostly its own colours; a blank board shows none of them.
PAINTED_SHARE = 0.5

# Where each group is and its colours, as the page itself has laid them out.
GROUPS_SCRIPT = """JSON.stringify([...document.querySelectorAll('.group')].map(g => {
  const r = g.getBoundingClientRect();
  const header = g.firstElementChild;
  return {rect: [r.left, r.top, r.right, r.bottom],
          colours: [getComputedStyle(g).backgroundColor,
                    header ? getComputedStyle(header).backgroundColor : '']};
}))"""


def rgb(css):
    """(r, g, b) of a computed "rgb(…)" or "rgba(…)" colour, or None."""
    numbers = re.findall(r"[\d.]+", css)
    return tuple(int(float(n)) for n in numbers[:3]) if len(numbers) >= 3 else None


def frozen_tray(host, seconds):
    """Stops the notification area's process now and lets it go on after
    `seconds`: our item's registration and the panel's questions about it
    then come in a burst while the window maps and paints."""
    pid = host.tray_pid()
    os.kill(pid, signal.SIGSTOP)
    timer = threading.Timer(seconds, lambda: os.kill(pid, signal.SIGCONT))
    timer.start()
    return timer


class FirstPaintTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.host = PanelHost(self.scratch).start()
        self.addCleanup(self.host.stop)

    def start_fresh(self, number):
        """A new program in a folder of its own, so it writes and shows the
        example library."""
        folder = os.path.join(self.scratch, f"start-{number}")
        os.makedirs(folder)
        self.program = Program(EXE, folder, template_folder(SOURCE_RESOURCES, folder))
        self.program.start()
        return self.program

    def expected_groups(self, program):
        groups = json.loads(program.evaluate(GROUPS_SCRIPT))
        self.assertTrue(groups, "the example library shows no group")
        return [(g["rect"], [c for c in map(rgb, g["colours"]) if c]) for g in groups]

    def painted_shares(self, window, groups):
        shot = Screenshot(window)
        return shot, [shot.share_of(rect, colours) for rect, colours in groups]

    def test_the_board_is_painted_at_every_start_next_to_a_busy_panel(self):
        began = time.monotonic()
        blank, criticals = [], []
        for number in range(STARTS):
            # In turn: a panel that is itself still starting, a tray that is
            # stuck while the window maps, and a panel that is up and idle.
            condition = ("panel just started", "tray busy during the map", "panel idle")[number % 3]
            timer = None
            if condition == "panel just started":
                self.host.restart_panel()
            elif condition == "tray busy during the map":
                timer = frozen_tray(self.host, 1.0)
            program = self.start_fresh(number)
            if timer:
                timer.join()
            groups = self.expected_groups(program)
            window = wait_for(lambda: window_id(MAIN_WINDOW), what="the main window on screen")
            deadline = time.monotonic() + PAINT_DEADLINE_S
            shot, shares = self.painted_shares(window, groups)
            while min(shares) < PAINTED_SHARE and time.monotonic() < deadline:
                time.sleep(0.2)
                shot, shares = self.painted_shares(window, groups)
            if min(shares) < PAINTED_SHARE:
                kept = os.path.join(tempfile.mkdtemp(prefix="vantarel-first-paint-"),
                                    f"start-{number}.png")
                shot.save_png(kept)
                blank.append(f"start {number} ({condition}): painted shares "
                             f"{[round(s, 2) for s in shares]}, screenshot {kept}")
            # The panel really hosts the item: otherwise nothing was tested.
            item = f"org.kde.StatusNotifierItem-{program.process.pid}-1"
            wait_for(lambda: item in registered_items(), timeout=15,
                     what=f"the panel to take start {number}'s tray item")
            program.stop()
            criticals += program.criticals()
        print(f"{STARTS} starts in {time.monotonic() - began:.0f} s", file=sys.stderr)
        self.assertEqual(blank, [], "starts whose board was not painted")
        self.assertEqual(criticals, [], "criticals logged by the program or its web processes")
