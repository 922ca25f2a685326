"""The criticals the toolkit logs on its own: a bare GTK window holding a
WebKitWebView (bare_webview, nothing of ours) must log exactly the criticals
the harness allows, so the allowance neither hides one of ours nor goes
stale when GTK or WebKitGTK change. Run by both harnesses: on Xvfb nothing
is allowed, on seatless weston what run-wayland-test.sh lists."""

import collections
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantarel_driver import criticals_in, toolkit_criticals  # noqa: E402


class ToolkitFloorTest(unittest.TestCase):
    def test_a_bare_web_view_logs_exactly_the_allowed_criticals(self):
        done = subprocess.run([os.environ["VANTAREL_BARE_WEBVIEW"]], capture_output=True,
                              text=True, timeout=90)
        # Its web process writes to the same standard error.
        self.assertEqual(done.returncode, 0, f"the page never loaded:\n{done.stderr}")
        found = criticals_in(done.stderr)
        counts = collections.Counter((process, key) for process, key, _ in found)
        self.assertEqual({key for _, key, _ in found}, toolkit_criticals(),
                         f"measured now (process, message): count = {dict(counts)}")


if __name__ == "__main__":
    unittest.main()
