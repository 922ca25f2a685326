"""The global shortcut on a real Plasma desktop: kwin_wayland --virtual, its
shortcut service, kded5, and xdg-desktop-portal with its KDE backend
(real_desktops.Plasma), one desktop for the whole class. Run by
run-session-test.sh."""

import subprocess
import unittest

from desktop_case import EXE, RealDesktopCase, one_group
from real_desktops import KDE_PORTAL, PORTAL, CoverWindow, Plasma, service_exec
from tray_driver import ITEM_PATH, TrayItem, Watcher, gdbus_call
from vantarel_driver import wait_for

# The portal names our kglobalaccel component after the session token.
COMPONENT = "/component/org_vantarel_Vantarel"
SHORTCUT = "toggle-window"
META_CTRL_K = 0x10000000 | 0x04000000 | 0x4B  # Qt's Meta, Ctrl and K
PROBLEMS = ("No global shortcut", "not available", "did not give Vantarel", "did not bind")


class PlasmaShortcutTest(RealDesktopCase):
    desktop_type = Plasma

    @classmethod
    def setUpClass(cls):
        missing = [name for name in (PORTAL, KDE_PORTAL) if not service_exec(name)]
        if missing:
            raise unittest.SkipTest(f"no D-Bus service file for {', '.join(missing)}")
        super().setUpClass()

    def start_program(self):
        program = self.start(one_group([]), extra_env=self.desktop.client_env())
        wait_for(self.summoned, what="the board shown, in front, the keys in the find box")
        return program

    def our_components(self):
        return [c for c in self.desktop.components() if "vantarel" in c.lower()]

    def bound(self):
        """Our component, once the desktop has our shortcut in it."""
        ours = self.our_components()
        if ours and SHORTCUT in self.desktop.shortcut_names(ours[0]):
            return ours
        return None

    def problems(self):
        return [n for n in self.notices() if any(p in n for p in PROBLEMS)]

    def tray_tip(self, watcher, seen):
        """The text of the tray item's tooltip, of the item registered after `seen` ones."""
        items = wait_for(lambda: watcher.items()[seen:], what="the tray item")
        return lambda: TrayItem(items[0].split("/")[0]).property("ToolTip")

    def test_bound_at_start_with_no_settings_opened_and_the_keys_kept_across_a_restart(self):
        watcher = Watcher().start()
        self.addCleanup(watcher.stop)
        for start in ("first start", "restart"):
            with self.subTest(start):
                program = self.start_program()
                self.assertEqual(wait_for(self.bound, what="our shortcut in kglobalaccel"),
                                 [COMPONENT], "one component, the same at every start")
                tip = self.tray_tip(watcher, 0 if start == "first start" else 1)
                keys = "Meta+Shift+L" if start == "first start" else "Meta+Ctrl+K"
                wait_for(lambda: f"{keys} shows or hides the window" in tip(),
                         what=f"the tooltip to tell {keys}")
                # Pressing the keys is kwin calling the shortcut so.
                self.desktop.invoke(COMPONENT, SHORTCUT)
                wait_for(lambda: self.state() == (False, False), what="the shortcut to hide it")
                self.desktop.invoke(COMPONENT, SHORTCUT)
                wait_for(self.summoned, what="the shortcut to show it in front")
                self.assertEqual(self.problems(), [])
                self.assertEqual(self.desktop.opened(), [],
                                 "the desktop opened its shortcut settings")
                self.assertNotIn("portal did not bind", program.log())
                if start == "first start":
                    # The user gives it other keys in the desktop's settings.
                    self.desktop.change_keys(COMPONENT, SHORTCUT, META_CTRL_K)
                    wait_for(lambda: "Meta+Ctrl+K shows or hides the window" in tip(),
                             what="the tooltip to tell the keys the desktop now has")
                self.assertEqual(program.criticals(), [])
                program.stop()
        self.assertEqual(self.our_components(), [COMPONENT])

    def test_a_covered_window_comes_to_the_front_with_the_keys_in_the_find_box(self):
        # A stand-in panel: the tray's click on the real compositor.
        watcher = Watcher().start()
        self.addCleanup(watcher.stop)
        self.start_program()
        wait_for(self.bound, what="our shortcut in kglobalaccel")
        tray = TrayItem(wait_for(watcher.items, what="the tray item")[0].split("/")[0])

        def tray_click_with_a_token_never_granted():
            gdbus_call(tray.service, ITEM_PATH,
                       "org.kde.StatusNotifierItem.ProvideXdgActivationToken", "never-granted")
            tray.activate()

        summons = {
            "vantarel --toggle": lambda: subprocess.run(
                [EXE, "--toggle"], env=self.program.env, check=True, timeout=20),
            "the shortcut": lambda: self.desktop.invoke(COMPONENT, SHORTCUT),
            "the tray, with a token the desktop never granted": tray_click_with_a_token_never_granted,
        }
        for name, summon in summons.items():
            with self.subTest(name):
                cover = CoverWindow(self.desktop.client_env())
                self.addCleanup(cover.stop)
                wait_for(lambda: self.state() == (True, False), what="the cover to take the focus")
                summon()
                wait_for(self.summoned, what=f"{name} to bring the board to the front")
                cover.stop()


if __name__ == "__main__":
    unittest.main()
