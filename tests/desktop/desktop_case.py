"""The fixture of the end-to-end tests: a scratch folder and the real program
started in it, with a library of the test's choosing."""

import json
import os
import sys
import unittest

from vantarel_driver import Program, Scratch, template_folder, wait_for

EXE = os.environ["VANTAREL_EXE"]
SOURCE_RESOURCES = os.environ["VANTAREL_SOURCE_RESOURCES"]
MAIN_WINDOW = "Shortcuts Manager"


def one_group(links):
    return [{"id": "G1", "title": "Tools", "x": 20, "y": 20, "w": 200, "h": 250,
             "headerColor": "#1a202c", "bgColor": "#2d3748", "icon": "", "collapsed": False,
             "links": links}]


def link(link_id, title, action, payload):
    return {"id": link_id, "title": title, "icon": "", "color": "#3b82f6",
            "actionType": action, "payload": payload}


class ProgramCase(unittest.TestCase):
    def setUp(self):
        self.scratch_context = Scratch()
        self.scratch = self.scratch_context.__enter__()
        self.addCleanup(self.scratch_context.__exit__, None, None, None)
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.stop()
            # Shown by ctest --output-on-failure.
            print("--- program output ---\n" + self.program.log(), file=sys.stderr)
            # A critical is a defect even when the test's own checks passed.
            self.assertEqual(self.program.criticals(), [],
                             "criticals logged by the program or its web processes")

    def start(self, library=None, library_bytes=None, without=(), extra_env=None, arguments=()):
        templates = template_folder(SOURCE_RESOURCES, self.scratch, without)
        self.program = Program(EXE, self.scratch, templates, extra_env)
        if library is not None:
            library_bytes = json.dumps(library).encode()
        if library_bytes is not None:
            os.makedirs(self.program.folder, exist_ok=True)
            with open(self.program.library_path, "wb") as f:
                f.write(library_bytes)
        self.program.start(arguments)
        return self.program

    def main_window_visible(self):
        return self.program.window(MAIN_WINDOW)["visible"]

    def notices(self):
        """The texts of the notices the board shows."""
        return self.program.evaluate(
            "[...document.querySelectorAll('.notice')].map(n => n.textContent)")

    def wait_notice(self, text):
        """The first notice holding `text`, once the board shows one."""
        return wait_for(lambda: [n for n in self.notices() if text in n],
                        what=f"the notice {text!r}")[0]

    def press_button(self, label, target="board"):
        """Clicks the button shown with the text `label` in the page of `target`."""
        script = ("(() => { const b = [...document.querySelectorAll('button')]"
                  f".find(b => b.textContent.trim() === {label!r} && !b.closest('[hidden]'));"
                  " if (b) b.click(); return !!b; })()")
        self.assertTrue(self.program.evaluate(script, target=target), f"no button {label!r}")


class RealDesktopCase(ProgramCase):
    """The tests of a class on one real desktop (real_desktops.py) of type
    `desktop_type`, started once for them all."""

    desktop_type = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.desktop_type()
        cls.addClassCleanup(cls.desktop.stop)
        try:
            cls.desktop.start()
        except AssertionError:
            print(cls.desktop.logs())
            raise

    def state(self):
        """(visible, active) of the main window."""
        window = self.program.window(MAIN_WINDOW)
        return window["visible"], window["active"]

    def summoned(self):
        """The board shown, in front, with the keys going to its find box."""
        if self.state() != (True, True):
            return False
        return self.program.evaluate(
            "document.hasFocus() && document.activeElement.id == 'filter'") is True
