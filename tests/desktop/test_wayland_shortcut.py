"""The global shortcut on Wayland, where no program may grab keys: the program
asks the desktop portal (the fake_portal program) for it, and the portal's
Activated signal shows the window. Run by run-wayland-test.sh.

The compositor there has no seat, so no window ever has the keyboard: the
program's window is never "in front", and the shortcut shows it rather than
hiding it. The tests hide it through "Hide After Launch" and a link instead."""

import os
import unittest

from desktop_case import ProgramCase, link, one_group
from portal_driver import FakePortal
from vantarel_driver import wait_for

SHORTCUT = {"id": "toggle-window", "description": "Show or hide Vantarel",
            "preferred_trigger": "LOGO+SHIFT+l"}
UNAVAILABLE = "No global shortcut on this desktop"
REFUSED = "The desktop did not bind Super+Shift+L"
NOT_AVAILABLE = "The shortcut Super+Shift+L is not available"
SESSION_TOKEN = "org_vantarel_Vantarel"
# Not on PATH here: the advice names the program by its path.
TOGGLE = os.path.realpath(os.environ["VANTAREL_EXE"]) + " --toggle"
NO_SHORTCUT_LINE = "no global shortcut on this display"


class WaylandShortcutTest(ProgramCase):
    def start_portal(self, *arguments):
        portal = FakePortal().start(*arguments)
        self.addCleanup(portal.stop)
        return portal

    def start_hiding_after_launch(self):
        """The program, started hidden, with a link whose click hides it."""
        folder = os.path.join(self.scratch, "config", "vantarel")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.ini"), "w") as f:
            f.write("[settings]\nhideAfterLaunch=true\n")
        return self.start(one_group([link("L1", "Nothing", "Shell", "true")]),
                          arguments=["--hidden"])

    def hide(self):
        self.program.post({"action": "click", "linkId": "L1"})
        wait_for(lambda: not self.main_window_visible(), what="the launch to hide the window")

    def activate_shows_the_window(self, portal, token):
        self.assertFalse(self.main_window_visible())
        self.assertEqual(portal.activate("toggle-window", token)[0], 1)
        wait_for(self.main_window_visible, what="Activated to show the window")

    def test_the_portal_binds_the_shortcut_and_its_activations_show_the_window(self):
        portal = self.start_portal()
        program = self.start_hiding_after_launch()
        sessions = wait_for(portal.bound_sessions, what="the shortcut to be bound")
        self.assertEqual(len(sessions), 1)
        self.assertEqual(sessions[0]["shortcuts"], [SHORTCUT])
        self.assertEqual(sessions[0]["token"], SESSION_TOKEN)
        record = portal.record()
        self.assertEqual([b["parent_window"] for b in record["binds"]], [""])
        self.assertEqual(record["binds"][0]["session"], sessions[0]["path"])
        # Hidden at start: nothing but the portal shows it.
        self.assertFalse(self.main_window_visible())
        for token in ("token-1", ""):
            self.activate_shows_the_window(portal, token)
            self.hide()
        self.assertEqual([n for n in self.notices() if UNAVAILABLE in n or NOT_AVAILABLE in n], [])
        self.assertNotIn(NO_SHORTCUT_LINE, program.log())

    def test_a_portal_restart_binds_again(self):
        portal = self.start_portal()
        self.start_hiding_after_launch()
        wait_for(portal.bound_sessions, what="the shortcut to be bound")
        portal.stop()
        portal = self.start_portal()
        sessions = wait_for(portal.bound_sessions, what="the shortcut to be bound again")
        self.assertEqual([s["shortcuts"] for s in sessions], [[SHORTCUT]])
        self.activate_shows_the_window(portal, "after-restart")

    def test_without_a_portal_the_board_tells_how_to_bind_the_command(self):
        program = self.start(one_group([]))
        notice = self.wait_notice(UNAVAILABLE)
        self.assertIn(f"“{TOGGLE}”", notice)
        self.assertIn(NO_SHORTCUT_LINE, program.log())

    def test_on_sway_the_advice_is_the_line_for_its_configuration(self):
        self.start(one_group([]), extra_env={"SWAYSOCK": os.path.join(self.scratch, "sway.sock")})
        notice = self.wait_notice(UNAVAILABLE)
        self.assertIn(f"bindsym Mod4+Shift+l exec {TOGGLE}", notice)
        self.assertIn("~/.config/sway/config", notice)

    def test_a_portal_binding_from_create_session_is_asked_no_bind(self):
        portal = self.start_portal("--first-form", "--registry")
        self.start_hiding_after_launch()
        sessions = wait_for(portal.bound_sessions, what="the shortcut to be bound")
        self.assertEqual([s["offered"] for s in sessions], [[SHORTCUT]])
        record = portal.record()
        self.assertEqual(record["binds"], [], "BindShortcuts opens the desktop's settings")
        self.assertEqual(record["calls"][:2], ["Registry.Register", "GlobalShortcuts.CreateSession"])
        self.activate_shows_the_window(portal, "first-form")

    def test_the_next_start_finds_the_binding_the_desktop_kept(self):
        portal = self.start_portal("--keeps-bindings")
        self.start(one_group([]))
        wait_for(portal.bound_sessions, what="the shortcut to be bound")
        self.program.stop()
        self.start_hiding_after_launch()
        wait_for(lambda: len(portal.record()["sessions"]) == 2, what="the second start's session")
        record = portal.record()
        self.assertEqual([s["token"] for s in record["sessions"]], [SESSION_TOKEN] * 2)
        self.assertEqual(len(record["binds"]), 1, "bound again at the second start")
        self.activate_shows_the_window(portal, "kept")

    def test_shortcut_opens_the_desktops_own_dialog_where_the_portal_has_one(self):
        portal = self.start_portal("--version2")
        program = self.start(one_group([]))
        wait_for(portal.bound_sessions, what="the shortcut to be bound")
        program.post({"action": "changeShortcut"})
        wait_for(lambda: "GlobalShortcuts.ConfigureShortcuts" in portal.record()["calls"],
                 what="ConfigureShortcuts")
        self.assertNotIn("Shortcut", [w["title"] for w in program.windows()])

    def test_a_portal_without_global_shortcuts_is_no_portal(self):
        self.start_portal("--no-global-shortcuts")
        program = self.start(one_group([]))
        self.wait_notice(UNAVAILABLE)
        self.assertIn(NO_SHORTCUT_LINE, program.log())

    def test_a_refused_bind_is_told_as_the_desktops_refusal(self):
        portal = self.start_portal()
        portal.refuse_binds()
        program = self.start(one_group([]))
        notice = self.wait_notice(REFUSED)
        self.assertIn("The desktop did not give Vantarel the shortcut Super+Shift+L.", notice)
        self.assertNotIn("Choose another shortcut", notice)
        self.assertIn(f"“{TOGGLE}”", notice)
        self.assertEqual(len(portal.record()["binds"]), 1)
        self.assertNotIn(NO_SHORTCUT_LINE, program.log())


if __name__ == "__main__":
    unittest.main()
