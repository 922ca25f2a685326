"""Plasma without a working portal: with the user's consent the toggle goes
into Plasma's own shortcut service, the real kglobalaccel5 on the test's bus
(with no display of its own it grabs nothing, but runs what it is asked to
invoke), its files in the test's own folders. Run by run-wayland-test.sh."""

import configparser
import os
import shutil
import subprocess
import unittest

from desktop_case import ProgramCase, one_group
from vantarel_driver import wait_for

KGLOBALACCEL = shutil.which("kglobalaccel5")
COMPONENT = "vantarel-toggle.desktop"
ACTION = [COMPONENT, "_launch", "Vantarel", "Show or hide Vantarel"]
META_SHIFT_L = 0x1200004C
ADD = "Add Super+Shift+L to the desktop's keyboard shortcuts"
ADDED = "Added to System Settings → Shortcuts"
REMOVE = "Remove from the desktop's shortcuts"
UNAVAILABLE = "No global shortcut on this desktop"
NO_SHORTCUT_LINE = "no global shortcut on this display"
TOGGLE = os.path.realpath(os.environ["VANTAREL_EXE"]) + " --toggle"


def gdbus(*arguments):
    done = subprocess.run(["gdbus", "call", "--session", "-d", "org.kde.kglobalaccel",
                           *arguments], capture_output=True, text=True, timeout=20)
    return done.stdout.strip() if done.returncode == 0 else None


def kga(method, *arguments):
    return gdbus("-o", "/kglobalaccel", "-m", f"org.kde.KGlobalAccel.{method}", *arguments)


def strv(items):
    return "[" + ",".join(f"'{i}'" for i in items) + "]"


@unittest.skipUnless(KGLOBALACCEL, "needs kglobalaccel5 (Plasma's shortcut service)")
class PlasmaKeybindingTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.data = os.path.join(self.scratch, "data")
        self.config = os.path.join(self.scratch, "config")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=self.data,
                   XDG_CONFIG_HOME=self.config, HOME=os.path.join(self.scratch, "home"))
        with open(os.path.join(self.scratch, "kglobalaccel.log"), "wb") as log:
            self.service = subprocess.Popen([KGLOBALACCEL], env=env, stdout=log, stderr=log)
        self.addCleanup(self.stop_service)
        wait_for(lambda: kga("allComponents"), what="kglobalaccel on the bus")

    def stop_service(self):
        self.service.terminate()
        self.service.wait(timeout=20)

    def start_on_plasma(self):
        program = self.start(one_group([]), extra_env={
            "XDG_CURRENT_DESKTOP": "KDE", "XDG_DATA_HOME": self.data})
        wait_for(lambda: NO_SHORTCUT_LINE in program.log(), what="the desktop's answer")
        return program

    def stored(self):
        parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
        parser.optionxform = str
        parser.read(os.path.join(self.config, "kglobalshortcutsrc"))
        return dict(parser[COMPONENT]) if parser.has_section(COMPONENT) else {}

    def test_consent_binds_the_toggle_in_kglobalaccel_never_over_another_and_removal_frees_it(self):
        other = ["other.component", "lock", "Other", "Lock Everything"]
        kga("doRegister", strv(other))
        kga("setShortcut", strv(other), f"[{META_SHIFT_L}]", "6")
        program = self.start_on_plasma()
        self.wait_notice(UNAVAILABLE)
        self.press_button(ADD)
        told = self.wait_notice("Super+Shift+L is already bound on this desktop")
        self.assertIn("Other: Lock Everything", told)
        self.assertEqual(self.stored(), {}, "nothing written over another's keys")

        # Freed there, the keys can be had: the consent the notice's button posts.
        kga("unregister", "other.component", "lock")
        program.post({"action": "addDesktopShortcut"})
        self.wait_notice(ADDED)
        self.assertEqual(kga("shortcut", strv(ACTION)), f"([{META_SHIFT_L}],)")
        # Written to its file a moment later, where System Settings reads it.
        wait_for(lambda: self.stored().get("_launch", "").startswith("Meta+Shift+L,"),
                 what="the shortcut in kglobalshortcutsrc")
        with open(os.path.join(self.data, "kglobalaccel", COMPONENT)) as f:
            self.assertIn(f"\nExec={TOGGLE}\n", f.read())

        # The service runs the toggle: the hidden window comes back.
        program.post({"action": "hideWindow"})
        wait_for(lambda: not self.main_window_visible(), what="the window to hide")
        path = kga("getComponent", COMPONENT).split("'")[1]
        gdbus("-o", path, "-m", "org.kde.kglobalaccel.Component.invokeShortcut", "_launch")
        wait_for(self.main_window_visible, what="the invoked shortcut to show the window")

        # The next start finds it and tells of no problem.
        program.stop()
        program = self.start_on_plasma()
        self.assertEqual([n for n in self.notices() if UNAVAILABLE in n or ADD in n], [])

        program.post({"action": "changeShortcut"})
        wait_for(lambda: program.page_ready("dialog"), what="the shortcut dialog")
        self.press_button(REMOVE, target="dialog")
        self.wait_notice("Removed from System Settings → Shortcuts")
        self.assertEqual(kga("shortcut", strv(ACTION)), "(@ai [],)")
        self.assertFalse(os.path.exists(os.path.join(self.data, "kglobalaccel", COMPONENT)))


if __name__ == "__main__":
    unittest.main()
