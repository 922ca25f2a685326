"""The desktop portal's side of the global shortcut, for the end-to-end tests:
the fake_portal program on the private session bus, steered through its
test.FakePortal interface with the `gdbus` command line."""

import ast
import json
import os
import re
import subprocess

from tray_driver import gdbus_call

PORTAL = "org.freedesktop.portal.Desktop"
CONTROL_PATH = "/test/FakePortal"


class FakePortal:
    def __init__(self, exe=None):
        self.exe = exe or os.environ["VANTAREL_FAKE_PORTAL"]
        self.process = None

    def start(self, *arguments):
        """`--no-global-shortcuts` starts a portal without that interface."""
        self.process = subprocess.Popen([self.exe, *arguments], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            self.stop()
            raise AssertionError(f"the fake portal did not start (said {line!r})")
        return self

    def control(self, method, *arguments):
        return gdbus_call(PORTAL, CONTROL_PATH, "test.FakePortal." + method, *arguments)

    def record(self):
        """What it was asked: {"sessions": [{"path", "owner", "open", "shortcuts"}],
        "binds": [{"session", "parent_window", "shortcuts"}], ...}; each
        shortcut {"id", "description", "preferred_trigger"}."""
        # gdbus prints ('<json>',)
        return json.loads(ast.literal_eval(self.control("Record"))[0])

    def bound_sessions(self):
        """Open sessions with at least one shortcut bound."""
        return [s for s in self.record()["sessions"] if s["open"] and s["shortcuts"]]

    def activate(self, shortcut_id, token=""):
        """Emits Activated; gives (sessions it went to, CLOCK_MONOTONIC ns just before)."""
        # gdbus prints (uint32 1, uint64 123456789)
        sessions, at = re.findall(r"uint\d+ (\d+)", self.control("Activate", shortcut_id, token))
        return int(sessions), int(at)

    def refuse_binds(self):
        self.control("SetBindResponse", "1")

    def stop(self):
        """Ends it; its name is gone from the bus once this returns."""
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        if self.process:
            self.process.stdout.close()
