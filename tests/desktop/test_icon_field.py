"""The icon field keeps one emoji when typed into in the real engine, where
each typed character comes in through the toolkit's input method."""

import subprocess
import unittest

from desktop_case import ProgramCase, link, one_group
from vantarel_driver import wait_for

FAMILY = "\U0001F468\u200d\U0001F469\u200d\U0001F467"
# (what is typed into the field holding 🔗, what it holds then)
TYPED = (
    ("\U0001F600", "\U0001F600"),
    ("\U0001F1ED\U0001F1FA", "\U0001F1ED\U0001F1FA"),  # a flag, half by half
    (FAMILY, FAMILY),  # a joined family, piece by piece
    ("ab", "b"),
)


class IconFieldTest(ProgramCase):
    def test_typed_emoji_replace_the_one_there_and_joined_ones_stay_whole(self):
        program = self.start(one_group([link("L1", "Editor", "Shell", "true")]))
        program.wait_board_loaded()
        for request, title in (({"action": "editLink", "groupId": "G1", "linkId": "L1"},
                                "Edit Link"), ({"action": "addGroup"}, "Add New Group")):
            program.post(request)
            wait_for(lambda: (w := program.window(title)) and w["active"],
                     what=f"the {title} window, focused")
            wait_for(lambda: program.page_ready("dialog"), what=f"the {title} page")
            for typed, holds in TYPED:
                with self.subTest(title=title, typed=typed):
                    program.evaluate("(f => { f.value = '\U0001F517'; f.focus();"
                                     " return document.activeElement === f; })"
                                     "(document.getElementById('icon'))", "dialog")
                    wait_for(lambda: program.evaluate("document.activeElement.id", "dialog")
                             == "icon", what="the icon field focused")
                    subprocess.run(["xdotool", "type", "--delay", "30", typed], check=True,
                                   timeout=30)
                    wait_for(lambda: program.evaluate(
                        "document.getElementById('icon').value", "dialog") == holds,
                        what=f"the field to hold {holds!r}")
            program.post({"action": "cancel"}, target="dialog")
            wait_for(lambda: not (w := program.window(title)) or not w["visible"],
                     what=f"the {title} dialog to close")


if __name__ == "__main__":
    unittest.main()
