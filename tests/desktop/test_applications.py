"""Installed applications reach the board page and start from it and from the
terminal: stand-in desktop entries under a private XDG_DATA_HOME, whose Exec
is a logger. What the page receives is read from a recorder put into the
test's copy of the board page ahead of the page's own script."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link, one_group  # noqa: E402
from test_launching import StandIns  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

# Records each setApplications and changeApplications call, and hands it on
# to whatever the page itself assigns under that name.
RECORDER = """<script>
(() => {
  const seen = window.testApplicationCalls = [];
  for (const name of ['setApplications', 'changeApplications']) {
    let own = null;
    Object.defineProperty(window, name, { configurable: true,
      get: () => (arg) => { seen.push([name, JSON.parse(JSON.stringify(arg))]); return own ? own(arg) : undefined; },
      set: (f) => { own = f; } });
  }
})();
</script>
"""

NOTICE_TEXT = "Array.from(document.querySelectorAll('.notice')).map(n => n.innerText).join('\\n')"


class ApplicationsTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.stand_ins = StandIns(self.scratch)

    def entry(self, entry_id, name, *extra):
        lines = ["[Desktop Entry]", "Type=Application", f"Name={name}",
                 f"Exec={self.stand_ins.logger} {entry_id}", *extra]
        path = os.path.join(self.stand_ins.apps, entry_id + ".desktop")
        with open(path + ".part", "w") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(path + ".part", path)  # whole, as a package manager installs it

    def record_in_board_page(self):
        page = os.path.join(self.scratch, "templates", "main.html")
        with open(page) as f:
            text = f.read()
        at = text.index("<script>")
        with open(page, "w") as f:
            f.write(text[:at] + RECORDER + text[at:])

    def applications_seen(self):
        """The page's applications as its calls so far leave them, by id."""
        calls = json.loads(self.program.evaluate("JSON.stringify(window.testApplicationCalls || [])"))
        apps = {}
        for name, arg in calls:
            if name == "setApplications":
                apps = {app["id"]: app for app in arg}
            else:
                for app in arg["upsert"]:
                    apps[app["id"]] = app
                for gone in arg["remove"]:
                    apps.pop(gone, None)
        return apps, calls

    def links_of_group(self):
        return [(l["title"], l["actionType"], l["payload"], l["icon"])
                for l in self.program.library()[0]["links"]]

    def test_entries_reach_the_page_start_from_it_and_from_the_terminal(self):
        self.entry("standin-calc", "Zyxquor Calculator", "GenericName=Arithmetic",
                   "Keywords=sums;zyxmath;")
        self.entry("standin-hidden", "Zyxquor Hidden", "NoDisplay=true")
        self.entry("standin-elsewhere", "Zyxquor Elsewhere", "OnlyShowIn=NoSuchDesktop;")
        # The start copies the templates; the recorder goes into that copy.
        self.start(one_group([link("L1", "Notes", "Finder", "/tmp")]),
                   extra_env={"XDG_DATA_HOME": self.stand_ins.data})
        self.record_in_board_page()
        # A fresh page from the recorded template: a collapse draws it again.
        self.program.post({"action": "toggleCollapse", "groupId": "G1"})
        apps, _ = wait_for(lambda: (seen := self.applications_seen())[0].get("standin-calc.desktop") and seen,
                           what="the stand-in entry in the page's applications")
        calc = apps["standin-calc.desktop"]
        self.assertEqual((calc["name"], calc["generic"], calc["keywords"], calc["exec"], calc["icon"]),
                         ("Zyxquor Calculator", "Arithmetic", ["sums", "zyxmath"], "logger.sh",
                          "vantarel-icon://app/standin-calc.desktop"))
        self.assertNotIn("standin-hidden.desktop", apps, "NoDisplay=true is never listed")
        self.assertNotIn("standin-elsewhere.desktop", apps, "nor an entry for another desktop")

        self.program.post({"action": "launchApp", "appId": "standin-calc.desktop"})
        wait_for(lambda: ["standin-calc"] in self.stand_ins.started(), what="launchApp to start it")

        # Installed while the program runs: arrives as a change, not a new list.
        self.entry("standin-late", "Zyxquor Latecomer")
        wait_for(lambda: "standin-late.desktop" in self.applications_seen()[0],
                 what="the new entry to reach the page", timeout=30)
        _, calls = self.applications_seen()
        self.assertEqual(calls[-1][0], "changeApplications")
        self.assertEqual([app["id"] for app in calls[-1][1]["upsert"]], ["standin-late.desktop"])
        self.assertFalse(any(app["id"] == "standin-hidden.desktop"
                             for name, arg in calls
                             for app in (arg if name == "setApplications" else arg["upsert"])))

        before = self.links_of_group()
        self.program.post({"action": "addApp", "appId": "standin-calc.desktop", "groupId": "G1"})
        wait_for(lambda: len(self.links_of_group()) == 2, what="addApp to save the new link")
        self.assertEqual(self.links_of_group()[1], ("Zyxquor Calculator", "App", "standin-calc", ""))
        self.program.wait_board_loaded()
        self.program.post({"action": "undo"})
        wait_for(lambda: self.links_of_group() == before, what="undo to take the link away")

        code, output = self.program.run_again("run", "zyxquor", "calc")
        self.assertEqual(code, 0, output)
        self.assertIn("Started \u201cZyxquor Calculator\u201d", output)
        wait_for(lambda: self.stand_ins.started().count(["standin-calc"]) == 2,
                 what="run to start it in the running program")
        code, output = self.program.run_again("list", "zyxquor")
        self.assertEqual(output.splitlines()[:2],
                         ["Zyxquor Calculator\tApplication\tApp\tstandin-calc",
                          "Zyxquor Latecomer\tApplication\tApp\tstandin-late"])
        self.assertEqual(self.program.evaluate(NOTICE_TEXT).count("Could not start"), 0)

        # With no program running, the command reads the entries itself.
        self.program.stop()
        code, output = self.program.run_again("run", "zyxmath")
        self.assertEqual(code, 0, output)
        wait_for(lambda: self.stand_ins.started().count(["standin-calc"]) == 3,
                 what="run to start it with no program running")


if __name__ == "__main__":
    unittest.main()
