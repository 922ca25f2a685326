"""The main window keeps its size and place across starts (X11, under a
window manager), and the pages follow the desktop's light or dark choice."""

import configparser
import os
import shutil
import subprocess
import time
import unittest

from desktop_case import MAIN_WINDOW, ProgramCase, one_group
from tray_driver import gdbus_call
from vantarel_driver import wait_for

# The virtual screen of run-desktop-test.sh.
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 800


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, timeout=30, capture_output=True,
                          text=True).stdout


def main_window_id():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{MAIN_WINDOW}$"],
                           capture_output=True, text=True, timeout=10).stdout.split()
    return found[0] if len(found) == 1 else None


def geometry(window_id):
    """(x, y, width, height) of the window's content on the screen."""
    # Not xdotool getwindowgeometry: under a reparenting window manager its X
    # and Y count the content's offset in the frame twice.
    info = subprocess.run(["xwininfo", "-id", window_id], check=True, timeout=10,
                          capture_output=True, text=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return tuple(int(fields[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y",
                                                 "Width", "Height"))


def frame_extents(window_id):
    """(left, right, top, bottom) the window manager's frame adds around it."""
    text = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], check=True,
                          timeout=10, capture_output=True, text=True).stdout
    if "=" not in text:
        return (0, 0, 0, 0)
    return tuple(int(value) for value in text.split("=", 1)[1].split(","))


def outer(content, extents):
    """The whole window, frame included, around `content`."""
    x, y, width, height = content
    left, right, top, bottom = extents
    return (x - left, y - top, width + left + right, height + top + bottom)


def steady_geometry(window_id):
    """The window's geometry once two readings a moment apart agree."""
    last = [None]

    def settled():
        now = geometry(window_id)
        same = now == last[0]
        last[0] = now
        return now if same else None
    return wait_for(settled, interval=0.3, what="the window to stop moving")


class EndedSilently(AssertionError):
    """openbox ended before managing the screen, with nothing in its log."""


class WindowManager:
    """openbox on the test's display, with none of the user's settings."""

    def __init__(self, scratch):
        home = os.path.join(scratch, "wm-home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self.log = os.path.join(scratch, "openbox.log")
        # On a loaded machine openbox now and then ends at once, saying
        # nothing; a second start then manages the screen.
        for attempt in range(3):
            with open(self.log, "wb") as log:
                self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                                stdout=subprocess.DEVNULL, stderr=log)
            try:
                wait_for(self.managing, what="openbox to manage the screen")
                return
            except EndedSilently:
                if attempt == 2:
                    raise

    def managing(self):
        if self.process.poll() is not None:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                said = log.read()
            error = EndedSilently if not said.strip() else AssertionError
            raise error(f"openbox ended ({self.process.returncode}): {said}")
        return "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
            timeout=10).stdout

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class WindowPlaceTest(ProgramCase):
    def setUp(self):
        super().setUp()
        if not shutil.which("openbox"):
            self.skipTest("openbox is not installed (scripts/install-deps.sh installs it)")
        self.addCleanup(WindowManager(self.scratch).stop)

    def settings_path(self):
        return os.path.join(self.scratch, "config", "vantarel", "settings.ini")

    def stored_geometry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(self.settings_path())
        return parser.get("settings", "windowGeometry", fallback="")

    def test_size_and_place_survive_a_restart_and_a_quit_right_after_a_move(self):
        program = self.start(one_group([]))
        window = wait_for(main_window_id, what="the main window on screen")
        steady_geometry(window)
        xdotool("windowsize", "--sync", window, "720", "480")
        xdotool("windowmove", "--sync", window, "130", "90")
        wait_for(lambda: self.stored_geometry().endswith(",720,480"),
                 what="the new size in the settings")
        before = steady_geometry(window)
        self.assertEqual(before[2:], (720, 480))

        program.stop()
        program.start()
        window = wait_for(main_window_id, what="the main window after a restart")
        self.assertEqual(steady_geometry(window), before)

        # Moved, and quit before the move has settled: kept all the same.
        xdotool("windowsize", "--sync", window, "640", "420")
        xdotool("windowmove", "--sync", window, "300", "200")
        moved = geometry(window)
        program.post({"action": "quit"}, later=True)
        program.process.wait(timeout=15)
        self.assertTrue(self.stored_geometry().endswith(",640,420"), self.stored_geometry())
        program.start()
        window = wait_for(main_window_id, what="the main window after quitting")
        self.assertEqual(steady_geometry(window), moved)

    def test_a_place_off_the_screen_is_brought_back_whole(self):
        os.makedirs(os.path.dirname(self.settings_path()), exist_ok=True)
        # The saved size is the content's; what must fit is the whole window.
        # None: too large for the screen, so it fills it.
        cases = [
            ("below and right of the screen", "900,500,800,600", (800, 600)),
            ("above and left of it", "-400,-300,700,500", (700, 500)),
            ("larger than the screen", "0,0,3000,2000", None),
            ("garbage: the default size", "900,500,wide,tall", (900, 650)),
        ]
        for name, stored, size in cases:
            with self.subTest(name):
                with open(self.settings_path(), "w") as f:
                    f.write(f"[settings]\nwindowGeometry={stored}\n")
                if self.program:
                    self.program.start()
                else:
                    self.start(one_group([]))
                try:
                    window = wait_for(main_window_id, what="the main window on screen")
                    content = steady_geometry(window)
                    extents = frame_extents(window)
                    self.assertNotEqual(extents, (0, 0, 0, 0), "openbox framed the window")
                    x, y, width, height = outer(content, extents)
                    if size:
                        self.assertEqual(content[2:], size)
                    else:
                        self.assertEqual((width, height), (SCREEN_WIDTH, SCREEN_HEIGHT))
                    self.assertGreaterEqual(x, 0)
                    self.assertGreaterEqual(y, 0)
                    self.assertLessEqual(x + width, SCREEN_WIDTH)
                    self.assertLessEqual(y + height, SCREEN_HEIGHT)
                finally:
                    # The next case must not find this run's window.
                    self.program.stop()


SETTINGS_PORTAL = "org.freedesktop.portal.Desktop"


class SettingsPortal:
    """The fake_settings_portal program on the test's session bus."""

    def __init__(self, *arguments):
        self.process = subprocess.Popen([os.environ["VANTAREL_FAKE_SETTINGS_PORTAL"], *arguments],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            self.stop()
            raise AssertionError(f"the fake settings portal did not start (said {line!r})")

    def set_color_scheme(self, value):
        gdbus_call(SETTINGS_PORTAL, "/test/FakeSettings", "test.FakeSettings.SetColorScheme",
                   str(value))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stdout.close()


# The colours each page takes from its style in the two schemes.
BOARD = ("board", "--board-bg", {"light": "#e9ebef", "dark": "#16181c"})
DIALOG = ("dialog", "--bg", None)


class ColorSchemeTest(ProgramCase):
    def scheme(self, target="board"):
        return self.program.evaluate(
            "matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'", target)

    def board_colour(self):
        return self.program.evaluate(
            "getComputedStyle(document.documentElement).getPropertyValue('--board-bg').trim()")

    def wait_scheme(self, expected, target="board"):
        wait_for(lambda: self.scheme(target) == expected,
                 what=f"the {target} page to turn {expected}")

    def test_the_board_and_a_dialog_follow_the_settings_portal_live(self):
        portal = SettingsPortal("1")
        self.addCleanup(portal.stop)
        program = self.start(one_group([]))
        self.wait_scheme("dark")
        self.assertEqual(self.board_colour(), BOARD[2]["dark"])
        program.post({"action": "addGroup"})
        wait_for(lambda: program.page_ready("dialog"), what="the group dialog")
        dark_dialog = program.evaluate(
            "getComputedStyle(document.body).backgroundColor", "dialog")
        self.wait_scheme("dark", "dialog")

        for value, expected in ((2, "light"), (1, "dark"), (0, "light")):
            portal.set_color_scheme(value)
            self.wait_scheme(expected)
            self.wait_scheme(expected, "dialog")
        self.assertEqual(self.board_colour(), BOARD[2]["light"])
        self.assertNotEqual(program.evaluate(
            "getComputedStyle(document.body).backgroundColor", "dialog"), dark_dialog)

    def test_a_portal_with_read_only_is_read_too(self):
        portal = SettingsPortal("1", "--read-only")
        self.addCleanup(portal.stop)
        self.start(one_group([]))
        self.wait_scheme("dark")
        portal.set_color_scheme(2)
        self.wait_scheme("light")

    def test_without_a_portal_gtk_settings_and_a_dark_theme_still_count(self):
        gtk_settings = os.path.join(self.scratch, "config", "gtk-3.0")
        os.makedirs(gtk_settings, exist_ok=True)
        cases = [
            ("no preference anywhere", {}, "", "light"),
            ("a dark GTK_THEME", {"GTK_THEME": "Adwaita:dark"}, "", "dark"),
            ("GTK's prefer-dark setting", {},
             "[Settings]\ngtk-application-prefer-dark-theme=1\n", "dark"),
        ]
        for name, env, settings, expected in cases:
            with self.subTest(name):
                with open(os.path.join(gtk_settings, "settings.ini"), "w") as f:
                    f.write(settings)
                if self.program:
                    self.program.stop()
                    self.program.env.pop("GTK_THEME", None)
                    self.program.env.update(env)
                    self.program.start()
                else:
                    self.start(one_group([]), extra_env=env)
                self.wait_scheme(expected)
                time.sleep(0.5)  # nothing turns it back
                self.assertEqual(self.scheme(), expected)


if __name__ == "__main__":
    unittest.main()
