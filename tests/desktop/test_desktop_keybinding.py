"""Where no portal gives a global shortcut (GNOME before 48), the toggle is
bound in GNOME's own settings, with the user's consent: the real media-keys
schema, read and written through a keyfile settings backend in the test's
own configuration folder, so nothing of the machine's settings is touched.
Run by run-wayland-test.sh, on a compositor with no portal."""

import os
import subprocess
import unittest

from desktop_case import ProgramCase, one_group
from vantarel_driver import wait_for

MEDIA_KEYS = "org.gnome.settings-daemon.plugins.media-keys"
CUSTOM = MEDIA_KEYS + ".custom-keybinding"
FOLDER = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
ADD = "Add Super+Shift+L to the desktop's keyboard shortcuts"
ADDED = "Added to GNOME Settings → Keyboard → Custom Shortcuts"
REMOVE = "Remove from the desktop's shortcuts"
UNAVAILABLE = "No global shortcut on this desktop"
NO_SHORTCUT_LINE = "no global shortcut on this display"
TOGGLE = os.path.realpath(os.environ["VANTAREL_EXE"]) + " --toggle"


def schema_installed():
    try:
        listed = subprocess.run(["gsettings", "list-relocatable-schemas"], capture_output=True,
                                text=True, timeout=20).stdout.split()
    except (OSError, subprocess.TimeoutExpired):
        return False
    return CUSTOM in listed


class DesktopKeybindingTest(ProgramCase):
    def setUp(self):
        if not schema_installed():
            self.skipTest(f"needs GNOME's {CUSTOM} schema (gnome-settings-daemon-common)")
        super().setUp()
        self.env = dict(os.environ, GSETTINGS_BACKEND="keyfile",
                        XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                        XDG_CURRENT_DESKTOP="GNOME")

    def gsettings(self, *arguments):
        done = subprocess.run(["gsettings", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=20, check=True)
        return done.stdout.strip()

    def custom_paths(self):
        text = self.gsettings("get", MEDIA_KEYS, "custom-keybindings")
        return [p.strip(" '") for p in text.removeprefix("@as ").strip("[]").split(",")
                if p.strip(" '")]

    def entry(self, path):
        return {key: self.gsettings("get", f"{CUSTOM}:{path}", key).strip("'")
                for key in ("name", "command", "binding")}

    def add_custom(self, name, command, binding):
        path = f"{FOLDER}custom{len(self.custom_paths())}/"
        for key, value in (("name", name), ("command", command), ("binding", binding)):
            self.gsettings("set", f"{CUSTOM}:{path}", key, value)
        listed = self.custom_paths() + [path]
        self.gsettings("set", MEDIA_KEYS, "custom-keybindings", str(listed))
        return path

    def start_on_gnome(self):
        program = self.start(one_group([]), extra_env={
            "GSETTINGS_BACKEND": "keyfile", "XDG_CURRENT_DESKTOP": "GNOME"})
        # The desktop has answered for the shortcut once this is logged.
        wait_for(lambda: NO_SHORTCUT_LINE in program.log(), what="the desktop's answer")
        return program

    def test_consent_writes_one_binding_a_restart_adds_none_and_removal_takes_ours_only(self):
        terminal = self.add_custom("Terminal", "x-terminal-emulator", "<Primary><Alt>t")
        program = self.start_on_gnome()
        self.wait_notice(UNAVAILABLE)
        self.assertEqual(self.custom_paths(), [terminal], "nothing written without consent")

        self.press_button(ADD)
        self.wait_notice(ADDED)
        paths = wait_for(lambda: len(self.custom_paths()) == 2 and self.custom_paths(),
                         what="our binding in the list")
        ours = paths[1]
        self.assertTrue(ours.startswith(FOLDER), ours)
        self.assertEqual(self.entry(ours), {"name": "Show or hide Vantarel", "command": TOGGLE,
                                            "binding": "<Super><Shift>l"})
        self.assertEqual([n for n in self.notices() if UNAVAILABLE in n], [])

        # The next start finds it, tells of no problem and writes nothing.
        program.stop()
        program = self.start_on_gnome()
        self.assertEqual(program.evaluate("document.readyState"), "complete")
        self.assertEqual([n for n in self.notices() if UNAVAILABLE in n or ADD in n], [])
        self.assertEqual(self.custom_paths(), [terminal, ours])

        # "Shortcut…" offers to take it out again; the user's own stays.
        program.post({"action": "changeShortcut"})
        wait_for(lambda: program.page_ready("dialog"), what="the shortcut dialog")
        self.press_button(REMOVE, target="dialog")
        wait_for(lambda: self.custom_paths() == [terminal], what="ours out of the list")
        self.assertEqual(self.entry(ours)["command"], "", "its settings reset")
        self.assertEqual(self.entry(terminal)["command"], "x-terminal-emulator")
        self.wait_notice("Removed from GNOME Settings → Keyboard → Custom Shortcuts")
        self.wait_notice(ADD)

    def test_a_binding_the_user_made_on_the_chord_is_not_overwritten(self):
        mine = self.add_custom("Editor", "gedit", "<Shift><Super>L")
        self.start_on_gnome()
        self.wait_notice(UNAVAILABLE)
        self.press_button(ADD)
        told = self.wait_notice("Super+Shift+L is already bound on this desktop")
        self.assertIn("“Editor”", told)
        self.assertEqual(self.custom_paths(), [mine])
        self.assertEqual(self.entry(mine), {"name": "Editor", "command": "gedit",
                                            "binding": "<Shift><Super>L"})


class OtherDesktopsTest(ProgramCase):
    """Cinnamon lists its shortcuts by name and keeps a list of accelerators;
    MATE lists none, its shortcuts are the folders under its path."""

    def consent_and_removal(self, desktop, schema, folder, command_key, binding, place,
                            listed_as=None):
        listed = subprocess.run(["gsettings", "list-relocatable-schemas"], capture_output=True,
                                text=True, timeout=20).stdout.split()
        if schema not in listed:
            self.skipTest(f"needs the {schema} schema")
        env = dict(os.environ, GSETTINGS_BACKEND="keyfile",
                   XDG_CONFIG_HOME=os.path.join(self.scratch, "config"))

        def get(key, schema=f"{schema}:{folder}vantarel/"):
            return subprocess.run(["gsettings", "get", schema, key], env=env, capture_output=True,
                                  text=True, timeout=20, check=True).stdout.strip()

        program = self.start(one_group([]), extra_env={
            "GSETTINGS_BACKEND": "keyfile", "XDG_CURRENT_DESKTOP": desktop})
        wait_for(lambda: NO_SHORTCUT_LINE in program.log(), what="the desktop's answer")
        program.post({"action": "addDesktopShortcut"})
        self.wait_notice(f"Added to {place}")
        self.assertEqual(get(command_key), f"'{TOGGLE}'")
        self.assertEqual(get("binding"), binding)
        if listed_as:
            self.assertEqual(get(*listed_as[:2]), listed_as[2])
        program.post({"action": "changeShortcut"})
        wait_for(lambda: program.page_ready("dialog"), what="the shortcut dialog")
        program.evaluate("document.getElementById('remove-desktop').click(); true",
                         target="dialog")
        wait_for(lambda: get(command_key) == "''", what="ours taken out")
        if listed_as:
            self.assertEqual(get(*listed_as[:2]), "@as []")

    def test_cinnamon_keeps_it_listed_by_name(self):
        self.consent_and_removal(
            "X-Cinnamon", "org.cinnamon.desktop.keybindings.custom-keybinding",
            "/org/cinnamon/desktop/keybindings/custom-keybindings/", "command",
            "['<Super><Shift>l']", "System Settings → Keyboard → Shortcuts → Custom Shortcuts",
            listed_as=("custom-list", "org.cinnamon.desktop.keybindings", "['vantarel']"))

    def test_mate_keeps_it_in_a_folder_of_its_own(self):
        self.consent_and_removal(
            "MATE", "org.mate.control-center.keybinding", "/org/mate/desktop/keybindings/",
            "action", "'<Mod4><Shift>l'", "Control Center → Keyboard Shortcuts → Custom Shortcuts")


if __name__ == "__main__":
    unittest.main()
