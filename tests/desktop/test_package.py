"""The Debian package from scripts/package.sh: built from this build folder
(which installs the board module made without the test socket), installed
into a scratch root with its own dpkg database, checked with the
tools a distribution uses, started from the installed path, and purged."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from panel_host import Screenshot, window_id
from vantarel_driver import Program, critical_lines, wait_for

BUILD = os.environ["VANTAREL_BUILD_DIR"]
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MAIN_WINDOW = "Shortcuts Manager"
APP_ID = "org.vantarel.Vantarel"

# Every file the package may hold; folders are those on the way to them.
EXPECTED_FILES = {
    "usr/bin/vantarel",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"usr/share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"usr/share/icons/hicolor/128x128/apps/{APP_ID}.png",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    "usr/share/man/man1/vantarel.1.gz",
    "usr/share/bash-completion/completions/vantarel",
    "usr/share/doc/vantarel/copyright",
    "usr/share/doc/vantarel/changelog.gz",
}
PAGES = "usr/share/vantarel/"
# The board module the program loads, in a private folder of the library folder.
MODULE = re.compile(r"usr/lib/(?:[^/]+/)?vantarel/[^/]+\.so")


def run(*command, env=None, timeout=120):
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    return done.returncode, done.stdout + done.stderr


def scratch_root(folder):
    """A root with an empty dpkg database of its own."""
    admin = os.path.join(folder, "var", "lib", "dpkg")
    for sub in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, sub))
    open(os.path.join(admin, "status"), "w").close()
    # Its libraries are on this machine, not in the scratch database.
    return ["dpkg", f"--root={folder}", "--force-not-root", "--force-script-chrootless",
            "--force-depends"]


DEB = None


def setUpModule():
    global DEB
    done = subprocess.run([os.path.join(SOURCE, "scripts", "package.sh"), BUILD],
                          capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise AssertionError(f"scripts/package.sh failed:\n{done.stdout}{done.stderr}")
    print(done.stderr, end="")
    DEB = done.stdout.strip().splitlines()[-1]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = DEB
        cls.scratch = tempfile.mkdtemp(prefix="vantarel-package-")
        cls.root = os.path.join(cls.scratch, "root")
        status, output = run(*scratch_root(cls.root), "-i", cls.deb)
        if status != 0:
            shutil.rmtree(cls.scratch, ignore_errors=True)
            raise AssertionError(f"dpkg -i into a scratch root failed:\n{output}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def installed(self, path):
        return os.path.join(self.root, path)

    def test_the_files_are_where_a_desktop_looks_and_nowhere_else(self):
        tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], capture_output=True,
                             check=True).stdout
        names = subprocess.run(["tar", "-t"], input=tar, capture_output=True,
                               check=True).stdout.decode().splitlines()
        files = {n.removeprefix("./") for n in names if not n.endswith("/")}
        self.assertEqual(EXPECTED_FILES - files, set(), "missing from the package")
        stray = {f for f in files - EXPECTED_FILES
                 if not f.startswith(PAGES) and not MODULE.fullmatch(f)}
        self.assertEqual(stray, set(), "files outside the expected places")
        pages = {f.removeprefix(PAGES) for f in files if f.startswith(PAGES)}
        self.assertTrue({"main.html", "dialog.html", "dialog-common.css", "dialog-common.js"} <= pages, pages)
        # The installed program carries no path of the machine that built it,
        # and no symbols.
        for binary in ["usr/bin/vantarel", *(f for f in files if MODULE.fullmatch(f))]:
            with self.subTest(binary):
                with open(self.installed(binary), "rb") as f:
                    content = f.read()
                for path in {os.path.realpath(BUILD), SOURCE}:
                    self.assertNotIn(path.encode(), content)
                # Built without the test socket, which runs script in the pages.
                self.assertNotIn(b"test socket", content)
                status, sections = run("readelf", "-S", "-W", self.installed(binary))
                self.assertEqual(status, 0, sections)
                self.assertNotIn(".symtab", sections)
                self.assertNotIn(".debug_info", sections)

    def test_the_installed_program_tells_its_version(self):
        with open(os.path.join(BUILD, "packaging", "version")) as f:
            version = f.read().strip()
        status, output = run(self.installed("usr/bin/vantarel"), "--version")
        self.assertEqual((status, output.strip()), (0, f"vantarel {version}"))
        self.assertTrue(os.path.basename(self.deb).startswith(f"vantarel_{version}_"), self.deb)

    def test_distribution_checks_pass(self):
        cases = [
            ("desktop-file-validate",
             ["desktop-file-validate", self.installed(f"usr/share/applications/{APP_ID}.desktop")]),
            ("appstreamcli",
             ["appstreamcli", "validate", "--no-net",
              self.installed(f"usr/share/metainfo/{APP_ID}.metainfo.xml")]),
            ("lintian", ["lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb]),
        ]
        for name, command in cases:
            with self.subTest(name):
                status, output = run(*command, timeout=300)
                # Warnings are allowed; shown by ctest --output-on-failure -V.
                print(f"--- {name} ---\n{output}", end="")
                self.assertEqual(status, 0, output)

    def test_the_manual_page_formats_without_warnings(self):
        env = dict(os.environ, MANWIDTH="80")
        status, output = run("man", "--warnings", "-l",
                             self.installed("usr/share/man/man1/vantarel.1.gz"), env=env)
        self.assertEqual(status, 0, output)
        self.assertNotIn("warning", output.lower())
        for heading in ("SYNOPSIS", "OPTIONS", "COMMANDS", "SETTINGS", "FILES"):
            self.assertIn(heading, output)

    def test_the_icon_theme_finds_the_icon_at_each_size(self):
        script = ("import gi\n"
                  "gi.require_version('Gtk', '3.0')\n"
                  "from gi.repository import Gtk\n"
                  "theme = Gtk.IconTheme.new()\n"
                  "for size in (48, 128, 256):\n"
                  f"    info = theme.lookup_icon('{APP_ID}', size, 0)\n"
                  "    print(size, info.get_filename() if info else None)\n")
        # The theme's index comes from the machine (hicolor-icon-theme), the icons
        # from the scratch root, as on a system the package is installed on.
        env = dict(os.environ, XDG_DATA_DIRS=self.installed("usr/share") + ":/usr/share",
                   XDG_DATA_HOME=os.path.join(self.scratch, "no-data-home"))
        status, output = run(sys.executable, "-c", script, env=env)
        self.assertEqual(status, 0, output)
        found = dict(line.split(" ", 1) for line in output.strip().splitlines())
        icons = self.installed("usr/share/icons/hicolor")
        self.assertEqual(found, {
            "48": f"{icons}/48x48/apps/{APP_ID}.png",
            "128": f"{icons}/128x128/apps/{APP_ID}.png",
            "256": f"{icons}/scalable/apps/{APP_ID}.svg",
        })

    def test_completion_offers_the_command_line_and_survives_a_failing_program(self):
        completion = self.installed("usr/share/bash-completion/completions/vantarel")
        cases = [
            (["vantarel", ""], "list run export import"),
            (["vantarel", "--t"], "--toggle"),
            (["vantarel", "--h"], "--hidden --help"),
            (["vantarel", "list", "--"], "--json"),
            (["vantarel", "import", "backup.json", "--"], "--merge --replace"),
            (["vantarel", "import", "backup.json", "--merge", "--"], ""),
            (["vantarel", "export", "backup.json", ""], "--force"),
            (["vantarel", "export", "backup.json", "--force", ""], ""),
            (["/bin/false", "run", ""], ""),  # cannot list: no titles, no error
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                script = (f"source {completion}\n"
                          'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vantarel\n'
                          'echo "${COMPREPLY[*]}"\n')
                status, output = run("bash", "-c", script, "completion", *words)
                self.assertEqual((status, output.strip()), (0, expected))

    def test_started_from_the_installed_path_it_shows_its_board(self):
        home = os.path.join(self.scratch, "run")
        os.makedirs(home)
        program = Program(self.installed("usr/bin/vantarel"), home, templates=None)
        # No template folder given: it finds the installed pages from its own place.
        del program.env["VANTAREL_RESOURCES"]
        try:
            program.start(hooked=False)
            wait_for(lambda: window_id(MAIN_WINDOW) is not None, what="the board window")
            shots = []

            def painted():
                shots.append(Screenshot(window_id(MAIN_WINDOW)))
                pixels = shots[-1].pixels
                return len({pixels[i:i + 3] for i in range(0, len(pixels), 3 * 97)}) > 8

            try:
                wait_for(painted, timeout=30, interval=0.5, what="the board painted")
            finally:
                shots[-1].save_png(os.path.join(BUILD, "package-test-board.png"))
            # The variable that opens the test socket in the tests' build means nothing here.
            self.assertFalse(os.path.exists(program.socket_path), "the package has a test socket")
            status, listed = run(self.installed("usr/bin/vantarel"), "list", env=program.env)
            self.assertEqual(status, 0, listed)
            self.assertTrue(listed.strip(), "the running board lists no groups")
            # `run` completes the titles of the links on the board, read from the program.
            titles = {link["title"] for group in program.library() for link in group["links"]}
            script = (f"source {self.installed('usr/share/bash-completion/completions/vantarel')}\n"
                      'COMP_WORDS=("$1" run ""); COMP_CWORD=2; _vantarel\n'
                      'for word in "${COMPREPLY[@]}"; do eval "printf \'%s\\n\' $word"; done\n')
            status, output = run("bash", "-c", script, "completion",
                                 self.installed("usr/bin/vantarel"),
                                 env=dict(program.env, LC_ALL="C.UTF-8"))  # titles in any script
            self.assertEqual((status, set(output.splitlines())), (0, titles))
        finally:
            program.stop()
            print("--- program output ---\n" + program.log())
        self.assertEqual(critical_lines(program.full_log()), [])


class PurgeTest(unittest.TestCase):
    def test_purging_leaves_nothing_behind(self):
        with tempfile.TemporaryDirectory(prefix="vantarel-purge-") as root:
            dpkg = scratch_root(root)
            status, output = run(*dpkg, "-i", DEB)
            self.assertEqual(status, 0, output)
            self.assertTrue(os.path.exists(os.path.join(root, "usr/bin/vantarel")))
            status, output = run(*dpkg, "--purge", "vantarel")
            self.assertEqual(status, 0, output)
            left = []
            for folder, subfolders, names in os.walk(root):
                relative = os.path.relpath(folder, root)
                if relative in ("var", "var/lib") or relative.startswith("var/lib/dpkg"):
                    continue
                left += [os.path.join(relative, n) for n in names]
                if relative != "." and not subfolders and not names:
                    left.append(relative + "/")
            self.assertEqual(left, [])
