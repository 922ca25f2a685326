"""The global shortcut is the user's: a chord another program holds is told in
the board, and a new one recorded in the shortcut dialog works at once."""

import configparser
import ctypes
import os
import subprocess
import time
import unittest

from desktop_case import MAIN_WINDOW, ProgramCase, one_group
from vantarel_driver import wait_for

SHORTCUT_DIALOG = "Shortcut"
KEYCODE_L = 46  # the L position: the kernel's KEY_L plus 8
MOD4, SHIFT = 1 << 6, 1 << 0


class OtherClient:
    """Another X client holding Super+Shift+L, as a desktop's own binding would."""

    def __enter__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_int]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        assert self.display, "no X display"
        root = self.x.XDefaultRootWindow(self.display)
        self.x.XGrabKey(self.display, KEYCODE_L, MOD4 | SHIFT, root, 0, 1, 1)
        self.x.XSync(self.display, 0)
        return self

    def __exit__(self, *exc):
        self.x.XCloseDisplay(self.display)


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True, timeout=10)


class ShortcutTest(ProgramCase):
    def notices(self):
        return self.program.evaluate(
            "[...document.querySelectorAll('#notices .notice')].map(n => n.textContent)")

    def settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.read(os.path.join(self.program.folder, "settings.ini"))
        return dict(parser["settings"]) if parser.has_section("settings") else {}

    def dialog_field(self):
        return self.program.evaluate("document.getElementById('chord').value", target="dialog")

    def test_a_taken_chord_is_told_and_a_new_one_recorded_in_the_dialog_works(self):
        with OtherClient():
            program = self.start(one_group([]))
            notice = wait_for(lambda: [n for n in self.notices() if "Super+Shift+L" in n],
                              what="the notice about the taken shortcut")
            self.assertIn("not available", notice[0])
            self.assertIn("Change Shortcut", notice[0])

            # Its button opens the dialog, which records what is pressed.
            program.evaluate("document.querySelector('#notices .notice-action').click(); true")
            wait_for(lambda: program.window(SHORTCUT_DIALOG), what="the shortcut dialog")
            wait_for(lambda: program.page_ready("dialog"), what="the dialog page")
            # Pressed only once the keys would reach the field: a loaded
            # machine hands over the focus late.
            wait_for(lambda: program.evaluate("document.hasFocus() && document.activeElement.id"
                                              " == 'chord'", target="dialog") is True,
                     what="the dialog's field to have the focus")
            key("super+shift+k")
            wait_for(lambda: "Super+Shift+K" in (self.dialog_field() or ""),
                     what="Super+Shift+K recorded")
            key("ctrl+alt+k")  # a second chord replaces the first
            wait_for(lambda: "Ctrl+Alt+K" in (self.dialog_field() or ""),
                     what="Ctrl+Alt+K recorded")
            key("Return")
            wait_for(lambda: not program.window(SHORTCUT_DIALOG), what="the dialog to close")
            self.assertEqual(self.settings().get("shortcut"), "Ctrl+Alt+K")
            wait_for(lambda: not [n for n in self.notices() if "Super+Shift+L" in n],
                     what="the notice to go once the new chord is held")

            # The new chord works from anywhere; the old one is the other client's.
            visible = self.main_window_visible
            for shown in (False, True):
                key("ctrl+alt+k")
                wait_for(lambda: visible() == shown, what="Ctrl+Alt+K to toggle the window")

    def test_a_hidden_start_shows_no_window_until_the_shortcut(self):
        program = self.start(one_group([]), arguments=["--hidden"])
        time.sleep(0.5)
        self.assertFalse(self.main_window_visible())
        self.assertEqual(program.run_again("--hidden")[0], 0)
        self.assertFalse(self.main_window_visible(), "a second hidden start changes nothing")
        key("super+shift+l")
        wait_for(self.main_window_visible, what="the shortcut to show the window")

    def test_with_no_tray_and_no_shortcut_a_hidden_start_shows_the_window_and_says_why(self):
        # No watcher and no XEmbed tray on this display; another client holds the chord.
        with OtherClient():
            program = self.start(one_group([]), arguments=["--hidden"])
            wait_for(self.main_window_visible, what="the window to show although started hidden")
            unreachable = "No tray and no shortcut: the window is shown so Vantarel can be reached"
            wait_for(lambda: [n for n in self.notices() if unreachable in n],
                     what="the board to say why")
            # Docks match the window to the desktop entry by its class.
            window = wait_for(lambda: (subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid),
                 "--name", f"^{MAIN_WINDOW}$"], capture_output=True, text=True,
                timeout=10).stdout.split() or [None])[0], what="the main window's id")
            wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], check=True,
                                      capture_output=True, text=True, timeout=10).stdout
            self.assertIn('"org.vantarel.Vantarel", "org.vantarel.Vantarel"', wm_class)

            # Hidden by the user, a second start and --show bring it back, told once.
            program.post({"action": "hideWindow"})
            wait_for(lambda: not self.main_window_visible(), what="the window to hide")
            self.assertEqual(program.run_again()[0], 0)
            wait_for(self.main_window_visible, what="a second start to show the window")
            program.post({"action": "hideWindow"})
            wait_for(lambda: not self.main_window_visible(), what="the window to hide")
            self.assertEqual(program.run_again("--show")[0], 0)
            wait_for(self.main_window_visible, what="--show to show the window")
            self.assertEqual(len([n for n in self.notices() if unreachable in n]), 1)

    def test_the_chord_in_the_settings_file_is_used_from_the_start(self):
        folder = os.path.join(self.scratch, "config", "vantarel")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.ini"), "w") as f:
            f.write("[settings]\nshortcut=Super+F9\n")
        self.start(one_group([]))
        visible = self.main_window_visible
        key("super+shift+l")
        time.sleep(0.5)
        self.assertTrue(visible(), "the default chord is not ours any more")
        for shown in (False, True):
            key("super+F9")
            wait_for(lambda: visible() == shown, what="Super+F9 to toggle the window")


if __name__ == "__main__":
    unittest.main()
