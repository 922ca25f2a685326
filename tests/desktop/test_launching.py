"""Links of every kind started by the real program through stand-in desktop
entries, and failures told to the user: in the board while it is shown, as a
desktop notification (a stand-in service on the private bus) while hidden."""

import json
import os
import shlex
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link, one_group  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

OUR_VARIABLES = ("WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR",
                 "VANTAREL_TEST_SOCKET")

NOTICE_TEXT = "Array.from(document.querySelectorAll('.notice')).map(n => n.innerText).join('\\n')"


class StandIns:
    """Desktop entries whose Exec is a logger, in a data folder of their own:
    each start appends "name<TAB>arg<TAB>arg…" to a log and keeps the
    environment it got."""

    def __init__(self, scratch):
        self.data = os.path.join(scratch, "data")
        self.apps = os.path.join(self.data, "applications")
        os.makedirs(self.apps)
        self.log = os.path.join(scratch, "started.log")
        self.logger = os.path.join(scratch, "logger.sh")
        with open(self.logger, "w") as f:
            f.write("#!/bin/sh\nname=$1; shift\n"
                    f"env > {shlex.quote(scratch)}/env-$name\n"
                    "line=$name; for a in \"$@\"; do line=\"$line\t$a\"; done\n"
                    f"printf '%s\\n' \"$line\" >> {shlex.quote(self.log)}\n")
        os.chmod(self.logger, stat.S_IRWXU)

    def entry(self, entry_id, name, field, mime=None, executable=None):
        lines = ["[Desktop Entry]", "Type=Application", f"Name={name}",
                 f"Exec={self.logger} {executable or entry_id} {field}"]
        if mime:
            lines.append(f"MimeType={mime};")
        with open(os.path.join(self.apps, entry_id + ".desktop"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def started(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line.rstrip("\n").split("\t") for line in f]


class LaunchingTest(ProgramCase):
    def setUp(self):
        super().setUp()
        self.stand_ins = StandIns(self.scratch)

    def start_with(self, links, env=None):
        environment = {"XDG_DATA_HOME": self.stand_ins.data}
        environment.update(env or {})
        return self.start(one_group(links), extra_env=environment)

    def notices(self):
        return self.program.evaluate(NOTICE_TEXT)

    def test_app_chrome_code_and_finder_links_start_the_right_program(self):
        s = self.stand_ins
        s.entry("org.example.Browser", "Firefox", "%u", executable="firefox")
        s.entry("chromium", "Stand-in Chromium", "%U")
        s.entry("codium", "Stand-in Codium", "%F")
        s.entry("standin-files", "Stand-in Files", "%U", mime="inode/directory")
        home = os.path.join(self.scratch, "home")
        for folder in ("proj", "-dash"):
            os.makedirs(os.path.join(home, folder))
        config = os.path.join(self.scratch, "config")
        os.makedirs(config)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ninode/directory=standin-files.desktop\n")
        program = self.start_with([
            link("L1", "By name", "App", "Firefox"),
            link("L2", "Web", "Chrome", "https://example.com/a?b=c"),
            link("L3", "Code", "VS Code", "-dash"),
            link("L4", "Folder", "Finder", "~/proj"),
        ])
        expected = [
            ["firefox"],
            ["chromium", "https://example.com/a?b=c"],
            ["codium", os.path.join(home, "-dash")],
            ["standin-files", os.path.join(home, "proj")],  # GIO hands local files as paths
        ]
        for number, want in enumerate(expected, start=1):
            program.post({"action": "click", "linkId": f"L{number}"})
            wait_for(lambda: len(s.started()) == number, what=f"link L{number} to start")
            self.assertEqual(s.started()[-1], want)
        with open(os.path.join(self.scratch, "env-chromium")) as f:
            names = {line.split("=", 1)[0] for line in f if "=" in line}
        # A variable the user had set themselves is theirs to pass on.
        ours = {name for name in OUR_VARIABLES if name not in os.environ or name.startswith("VANTAREL")}
        self.assertFalse(names & ours, "the program's own variables leaked")
        self.assertEqual(self.notices(), "", "success stays quiet")

    def test_failures_are_told_in_the_board_or_on_the_desktop(self):
        log = os.path.join(self.scratch, "notifications.log")
        service = subprocess.Popen([os.environ["VANTAREL_FAKE_NOTIFICATIONS"], log],
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(service.wait, 10)
        self.addCleanup(service.terminate)
        self.assertEqual(service.stdout.readline().strip(), "ready")
        program = self.start_with([
            link("L1", "Missing app", "App", "no-such-application-here"),
            link("L2", "Failing", "Shell",
                 "echo first >&2; echo '<a href=\"http://127.0.0.1:9/\">it broke</a> & <img src=x>' >&2; exit 3"),
        ])
        program.post({"action": "click", "linkId": "L1"})
        text = wait_for(self.notices, what="the in-page notice")
        self.assertIn("Missing app", text)
        self.assertIn("no-such-application-here", text)
        program.post({"action": "click", "linkId": "L2"})
        text = wait_for(lambda: "exit status 3" in (t := self.notices()) and t,
                        what="the failed command's notice")
        self.assertIn("it broke", text)
        self.assertFalse(os.path.exists(log), "nothing on the desktop while the board is shown")

        code, _ = program.run_again("--toggle")
        self.assertEqual(code, 0)
        wait_for(lambda: not self.main_window_visible(), what="the window to hide")
        program.post({"action": "click", "linkId": "L1"})
        wait_for(lambda: os.path.exists(log), what="a desktop notification")
        with open(log) as f:
            summary, body = f.readline().rstrip("\n").split("\t")
        self.assertIn("Missing app", summary)
        self.assertIn("no-such-application-here", body)
        # The server renders markup: a command's output reaches it escaped,
        # to be shown as the text it is.
        def shown():
            with open(log) as f:
                return f.readlines()

        program.post({"action": "click", "linkId": "L2"})
        wait_for(lambda: len(shown()) == 2, what="the failed command's notification")
        summary, body = shown()[1].rstrip("\n").split("\t")
        self.assertIn("Failing", summary)
        self.assertIn("&lt;a href=&quot;http://127.0.0.1:9/&quot;&gt;it broke&lt;/a&gt; &amp; &lt;img src=x&gt;",
                      body)

    def test_health_marks_follow_the_machine(self):
        folder = os.path.join(self.scratch, "made later")
        program = self.start_with([
            link("L1", "Later", "Finder", folder),
            link("L2", "Here", "Finder", self.scratch),
            link("L3", "Nobody", "Shell", "no-such-command-here --flag"),
        ])
        marks = "JSON.stringify(Array.from(document.querySelectorAll('.health-mark'))" \
                ".map(m => m.title))"

        def marked():
            return " | ".join(sorted(json.loads(program.evaluate(marks))))

        found = wait_for(lambda: marked().count("Cannot start") == 2 and marked(),
                         what="the health marks")
        self.assertIn(folder, found)
        self.assertIn("no-such-command-here", found)
        os.makedirs(folder)
        for shown in (False, True):
            program.run_again("--toggle")
            wait_for(lambda: self.main_window_visible() == shown, what="the window to toggle")
        found = wait_for(lambda: marked().count("Cannot start") == 1 and marked(),
                         what="the mark to go once the folder exists")
        self.assertIn("no-such-command-here", found)

    @unittest.skipUnless(os.path.exists("/usr/bin/x-terminal-emulator"), "no terminal installed")
    def test_a_terminal_link_runs_its_command_in_a_terminal_window(self):
        made = os.path.join(self.scratch, "made in the terminal")
        payload = f"printf '%s' \"$HOME\" > {shlex.quote(made)}; echo done"
        program = self.start_with([link("L1", "Term", "Terminal", payload)])
        program.post({"action": "click", "linkId": "L1"})
        wait_for(lambda: os.path.exists(made) and os.path.getsize(made) > 0,
                 what="the command to run in the terminal", timeout=30)
        with open(made) as f:
            self.assertEqual(f.read(), os.path.join(self.scratch, "home"))
        self.assertIn("process started", program.log())


if __name__ == "__main__":
    unittest.main()
