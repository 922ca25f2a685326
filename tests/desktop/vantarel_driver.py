"""Starts the real program in a private configuration folder and talks to it
through its test socket (VANTAREL_TEST_SOCKET): scripts run in the board or
dialog page, and the state of its windows."""

import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

HANDLER = "vantarel"

TEMPLATES = ("main.html", "dialog.html", "group-dialog.html", "shortcut-dialog.html",
             "dialog-common.css", "dialog-common.js")


def template_folder(source_resources, scratch, without=()):
    """A folder with the project's page templates and their shared style and
    script, but for the names in `without` and those the project does not have
    (yet). The program is pointed at it alone, so a template left out is
    missing for it."""
    folder = os.path.join(scratch, "templates")
    os.makedirs(folder, exist_ok=True)
    for name in TEMPLATES:
        source = os.path.join(source_resources, name)
        if name not in without and os.path.exists(source):
            shutil.copyfile(source, os.path.join(folder, name))
    return folder


# A GLib critical as written to standard error (another process' output may
# come first on its line):
# "(vantarel:42): Gdk-CRITICAL **: 10:11:12.345: gdk_seat_get_pointer: ..."
CRITICAL_LINE = re.compile(r"\(([^():]+):\d+\): (?:([\w.-]+)-)?CRITICAL \*\*: "
                           r"(?:\d\d:\d\d:\d\d\.\d+: )?(.*)$", re.MULTILINE)


def toolkit_criticals():
    """The criticals GTK and WebKitGTK log on their own where the tests run,
    as "Domain-CRITICAL: message" (set by run-wayland-test.sh; none on Xvfb)."""
    text = os.environ.get("VANTAREL_TOOLKIT_CRITICALS", "")
    return {line.strip() for line in text.splitlines() if line.strip()}


def criticals_in(text):
    """(process, "Domain-CRITICAL: message", line) of each critical in
    `text`, in order."""
    found = []
    for match in CRITICAL_LINE.finditer(text):
        domain = f"{match.group(2)}-" if match.group(2) else ""
        found.append((match.group(1), f"{domain}CRITICAL: {match.group(3).strip()}",
                      match.group(0).strip()))
    return found


def critical_lines(text, allowed=frozenset()):
    """The critical lines in `text`, in order, but for those whose
    "Domain-CRITICAL: message" is in `allowed`."""
    return [line for _, key, line in criticals_in(text) if key not in allowed]


def wait_for(condition, timeout=15.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = condition()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what} (last value: {last!r})")


def read_line(sock):
    """One reply of the test socket: everything up to its line feed."""
    data = b""
    while not data.endswith(b"\n"):
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    return data.decode()


def open_request(socket_path, target, script=""):
    """Sends one request to the program's test socket and gives the open
    socket; its answer is read with read_line."""
    s = socket.socket(socket.AF_UNIX)
    try:
        s.settimeout(10)
        s.connect(socket_path)
        s.sendall((json.dumps({"target": target, "script": script}) + "\n").encode())
    except BaseException:
        s.close()
        raise
    return s


class Program:
    def __init__(self, exe, scratch, templates, extra_env=None):
        self.exe = exe
        self.scratch = scratch
        self.config = os.path.join(scratch, "config")
        self.home = os.path.join(scratch, "home")
        self.socket_path = os.path.join(scratch, "test.sock")
        os.makedirs(self.home, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update(XDG_CONFIG_HOME=self.config, HOME=self.home,
                        VANTAREL_RESOURCES=templates, VANTAREL_TEST_SOCKET=self.socket_path)
        self.env.update(extra_env or {})
        self.process = None
        self.output = os.path.join(scratch, "program.log")
        # Output of earlier runs: start() starts each run's log afresh.
        self.earlier_output = []

    @property
    def folder(self):
        return os.path.join(self.config, "vantarel")

    @property
    def library_path(self):
        return os.path.join(self.folder, "library.json")

    def library(self):
        with open(self.library_path, "rb") as f:
            return json.loads(f.read().decode("utf-8"))

    def start(self, arguments=(), hooked=True):
        """Starts the program and waits for its board through the test socket;
        not `hooked` (a program built without it), the caller waits its own way."""
        if os.path.exists(self.output):
            self.earlier_output.append(self.full_log())
        with open(self.output, "wb") as log:
            self.process = subprocess.Popen([self.exe, *arguments], env=self.env, stdout=log,
                                            stderr=log)
        if not hooked:
            return
        wait_for(lambda: os.path.exists(self.socket_path) or self.process.poll() is not None,
                 what="the test socket")
        if self.process.poll() is not None:
            raise AssertionError(f"program ended at start: {self.log()}")
        self.wait_board_loaded()

    def run_again(self, *arguments, timeout=20, cwd=None):
        """Starts the program a second time (in the folder `cwd`); gives (exit
        code, output)."""
        done = subprocess.run([self.exe, *arguments], env=self.env, capture_output=True,
                              timeout=timeout, cwd=cwd)
        output = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
        self.earlier_output.append(output)
        return done.returncode, output

    def full_log(self):
        """This run's output, the web processes' included."""
        try:
            with open(self.output, "rb") as f:
                return f.read().decode(errors="replace")
        except FileNotFoundError:
            return ""

    def log(self):
        return self.full_log()[-4000:]

    def criticals(self):
        """Critical lines of every run and second start so far, but for the
        toolkit's own (toolkit_criticals)."""
        allowed = toolkit_criticals()
        return [line for text in [*self.earlier_output, self.full_log()]
                for line in critical_lines(text, allowed)]

    def ask(self, target, script=""):
        with open_request(self.socket_path, target, script) as s:
            text = read_line(s).strip()
        if text.startswith("error:"):
            raise RuntimeError(text)
        return json.loads(text)

    def windows(self):
        return self.ask("windows")

    def window(self, title):
        for window in self.windows():
            if window["title"] == title:
                return window
        return None

    def objects(self):
        """Counts of what the backend holds: "views" it keeps, and the live
        (not yet finalized) "windows", "webViews", "contentManagers", and
        "scriptHandlers" registered."""
        return self.ask("objects")

    def evaluate(self, script, target="board"):
        return self.ask(target, script)

    def post(self, body, target="board", later=False):
        """Posts a message from inside the page, the way page script does;
        `later` posts it after this request has been answered (for messages
        that end the program)."""
        script = f"window.webkit.messageHandlers.{HANDLER}.postMessage({json.dumps(body)})"
        if later:
            script = f"setTimeout(() => {{ {script}; }}, 100)"
        script += "; true"
        return self.ask(target, script)

    def page_ready(self, target="board"):
        try:
            # A new view first holds an empty page that is "complete" too.
            return self.evaluate("document.readyState == 'complete' && !!document.body"
                                 " && document.body.childElementCount > 0", target) is True
        except (RuntimeError, OSError, ValueError):
            return False

    def wait_board_loaded(self):
        wait_for(self.page_ready, what="the board page")

    def board_text(self):
        return self.evaluate("document.body.innerText")

    def stop(self):
        if self.process:
            stop_process(self.process)


def stop_process(process, timeout=10):
    """Ends `process` if it still runs: asked first, killed when it does not
    end within `timeout` seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def process_table():
    """{pid: (parent, state, name)} of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        table[int(entry)] = (int(fields[1]), fields[0], name)
    return table


def descendants(pid, table=None):
    """`pid` followed by every process below it."""
    table = process_table() if table is None else table
    below = {}
    for child, (parent, _, _) in table.items():
        below.setdefault(parent, []).append(child)
    found, todo = [pid], [pid]
    while todo:
        for child in below.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def descendant_names(pid):
    """Names of every process below `pid`."""
    table = process_table()
    return [table[child][2] for child in descendants(pid, table)[1:]]


def zombie_children(pid):
    """Children of `pid` that ended and were never reaped."""
    return [child for child, (parent, state, _) in process_table().items()
            if parent == pid and state == "Z"]


class Scratch:
    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="vantarel-desktop-")
        return self.path

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)


def private_bus_daemon():
    """The command for a session bus of a test's own, as the runners' one: no
    service folders, so that no desktop service installed here (a real portal)
    is started on it behind the test's back. It prints its address first."""
    config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "private-session.conf")
    return ["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"]
