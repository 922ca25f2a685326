"""The tray of the whole program, reached as a panel reaches it: a stand-in
StatusNotifierWatcher on the private bus, the item's methods and its dbusmenu
menu called over D-Bus."""

import configparser
import os
import shlex
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import EXE, ProgramCase, one_group  # noqa: E402
from tray_driver import TrayItem, Watcher  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

# How long the program waits for a watcher before it turns to an XEmbed tray,
# with room for a loaded machine.
WATCHER_GRACE_S = 1.5 + 1.5


class TrayTest(ProgramCase):
    def setUp(self):
        super().setUp()
        # Up before the program, as a panel is at login.
        self.watcher = Watcher().start()
        self.addCleanup(self.watcher.stop)

    def start_with_item(self):
        program = self.start(one_group([]))
        items = wait_for(self.watcher.items, what="the program's item to register")
        self.assertEqual(items, [f"org.kde.StatusNotifierItem-{program.process.pid}-1"])
        return program, TrayItem(items[0])

    def autostart_entry(self):
        return os.path.join(self.program.config, "autostart", "org.vantarel.Vantarel.desktop")

    def test_activate_and_show_window_reach_the_main_window(self):
        program, item = self.start_with_item()
        self.assertEqual(item.property("Menu"), "(<objectpath '/MenuBar'>,)")
        item.activate()
        wait_for(lambda: not self.main_window_visible(), what="Activate to hide the window")
        item.activate()
        wait_for(self.main_window_visible, what="Activate to show the window again")
        program.run_again("--toggle")
        wait_for(lambda: not self.main_window_visible(), what="--toggle to hide the window")
        item.click("Show Window")
        wait_for(self.main_window_visible, what="the menu's Show Window to show the window")

    def test_the_menu_and_launch_at_login(self):
        program, item = self.start_with_item()
        entries = [(e.label, e.type, e.toggle_type) for e in item.menu()]
        self.assertEqual(entries, [("Show Window", "standard", None),
                                   (None, "separator", None),
                                   ("Launch at Login", "standard", "checkmark"),
                                   ("Start Hidden", "standard", "checkmark"),
                                   ("Hide After Launch", "standard", "checkmark"),
                                   ("Shortcut…", "standard", None),
                                   (None, "separator", None),
                                   ("Quit", "standard", None)])
        # The tooltip names the shortcut the desktop gave.
        self.assertIn("Super+Shift+L shows or hides the window", item.property("ToolTip"))
        path = self.autostart_entry()
        self.assertEqual(item.entry("Launch at Login").toggle_state, 0)

        item.click("Launch at Login")
        wait_for(lambda: os.path.exists(path), what="the autostart entry")
        entry = configparser.ConfigParser(interpolation=None)
        entry.read(path, encoding="utf-8")
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["Type"], "Application")
        self.assertEqual(shlex.split(desktop["Exec"]), [os.path.realpath(EXE)])
        self.assertEqual(item.entry("Launch at Login").toggle_state, 1)

        item.click("Launch at Login")
        wait_for(lambda: not os.path.exists(path), what="the autostart entry to be removed")
        self.assertEqual(item.entry("Launch at Login").toggle_state, 0)
        self.assertIsNone(program.process.poll())

    def test_quit_from_the_menu_ends_the_program(self):
        program, item = self.start_with_item()
        try:
            item.click("Quit")
        except RuntimeError:
            pass  # the program may be gone before its reply is read
        self.assertEqual(program.process.wait(timeout=15), 0)

    def test_one_item_per_user_even_across_a_second_start_and_a_watcher_restart(self):
        program, item = self.start_with_item()
        code, _ = program.run_again()
        self.assertEqual(code, 0)
        wait_for(self.main_window_visible, what="the second start to show the window")
        # The watcher keeps every registration, so a second item would show.
        self.assertEqual(self.watcher.items(), [item.service])
        # A restarted panel knows nothing of the item: it registers again.
        self.watcher.stop()
        self.watcher = Watcher().start()
        self.addCleanup(self.watcher.stop)
        self.assertEqual(wait_for(self.watcher.items, what="the item to register again"),
                         [item.service])



def shown_icon_windows():
    """(window id, is a toplevel) of each viewable window titled as the
    fallback icon is."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vantarel$"],
                           capture_output=True, text=True, timeout=10).stdout.split()
    windows = []
    for window in found:
        info = subprocess.run(["xwininfo", "-children", "-id", window],
                              capture_output=True, text=True, timeout=10).stdout
        parent = next((line for line in info.splitlines() if "Parent window id" in line), "")
        windows.append((window, "(the root window)" in parent))
    return windows


class XEmbedFallbackTest(ProgramCase):
    """No watcher on the bus, so the program turns to an XEmbed tray."""

    def start_tray(self):
        tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: tray.poll() is None and (tray.kill(), tray.wait()))
        return tray

    def icon_windows_shown_by_gtk(self):
        """The program's own view: an undocked icon is a toplevel GTK counts
        as shown even while the X server has it unmapped."""
        return [w for w in self.program.windows() if w["title"] == "Vantarel" and w["visible"]]

    def test_the_icon_is_shown_only_while_a_tray_exists(self):
        self.start(one_group([]))
        # Nothing to wait on: the icon must not appear once the program has
        # given up on a watcher.
        time.sleep(WATCHER_GRACE_S)
        self.assertEqual(shown_icon_windows(), [])
        self.assertEqual(self.icon_windows_shown_by_gtk(), [])

        tray = self.start_tray()
        docked = wait_for(lambda: [w for w, toplevel in shown_icon_windows() if not toplevel],
                          what="the icon to dock in the tray")
        self.assertEqual(len(docked), 1)
        self.assertEqual([w for w, toplevel in shown_icon_windows() if toplevel], [])
        self.assertEqual(len(self.icon_windows_shown_by_gtk()), 1)

        tray.terminate()
        tray.wait(timeout=10)
        wait_for(lambda: shown_icon_windows() == [] and self.icon_windows_shown_by_gtk() == [],
                 what="the icon to go with the tray")

        # A tray that comes back gets the icon again.
        self.start_tray()
        wait_for(lambda: [w for w, toplevel in shown_icon_windows() if not toplevel],
                 what="the icon to dock in the new tray")
        self.assertIsNone(self.program.process.poll())
