"""A real desktop panel as the tray host, for the end-to-end tests: openbox
as the window manager and xfce4-panel with its notification area (an XEmbed
tray and a StatusNotifierWatcher, in a plugin process of its own), each with
private settings in a scratch folder; and what a person sees of a window,
read back from the X server."""

import glob
import os
import re
import signal
import subprocess

from tray_driver import WATCHER, gdbus_call
from vantarel_driver import wait_for

# One panel along the top: a task list (it follows every window that maps),
# the notification area and a clock.
PANEL_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="systray"/>
    <property name="plugin-3" type="string" value="clock"/>
  </property>
</channel>
"""


def settings_daemon():
    """xfconfd, which the panel reads its settings from; its folder names the
    machine's architecture."""
    found = sorted(glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd"))
    if not found:
        raise AssertionError("xfconfd not found (the xfconf package, with xfce4-panel)")
    return found[0]


def has_owner(name):
    return gdbus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.NameHasOwner", name) == "(true,)"


def owner_pid(name):
    text = gdbus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
    return int(text.strip("(),").split()[-1])


def registered_items():
    """The bus names of the items the panel's watcher holds (it tells each as
    "name/object path")."""
    text = gdbus_call(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                      WATCHER, "RegisteredStatusNotifierItems")
    # (<['name-1', 'name-2']>,) or (<@as []>,)
    return [item.split("/")[0] for item in re.findall(r"'([^']*)'", text)]


class PanelHost:
    """openbox and xfce4-panel on the test's display and session bus."""

    def __init__(self, scratch):
        self.env = dict(os.environ)
        config = os.path.join(scratch, "panel-config")
        home = os.path.join(scratch, "panel-home")
        channel = os.path.join(config, "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(channel, "xfce4-panel.xml"), "w") as f:
            f.write(PANEL_SETTINGS)
        # Nothing of the user's own desktop settings or caches.
        self.env.update(XDG_CONFIG_HOME=config, HOME=home,
                        XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.processes = []
        self.panel = None

    def _spawn(self, command):
        # A session of its own, so the panel's plugin processes go with it.
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(process)
        return process

    def start(self):
        # Running before the panel asks, so the bus does not start one
        # without our settings.
        self._spawn([settings_daemon()])
        wait_for(lambda: has_owner("org.xfce.Xfconf"), what="the panel's settings daemon")
        self._spawn(["openbox"])
        self.start_panel()
        return self

    def start_panel(self):
        """Starts the panel and returns as soon as its tray takes items: the
        panel is still setting itself up."""
        self.panel = self._spawn(["xfce4-panel"])
        wait_for(lambda: has_owner(WATCHER), timeout=30, what="the panel's tray (its watcher)")

    def restart_panel(self):
        self._end(self.panel)
        wait_for(lambda: not has_owner(WATCHER), what="the old panel's tray to go")
        self.start_panel()

    def tray_pid(self):
        """The process of the notification area (a plugin process)."""
        return owner_pid(WATCHER)

    def _end(self, process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGCONT)
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        # Plugin processes left behind by a panel that ended.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.processes.remove(process)

    def stop(self):
        for process in reversed(list(self.processes)):
            self._end(process)


def window_id(title):
    """The X window of the viewable window titled `title`, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True, timeout=10).stdout.split()
    return found[0] if found else None


class Screenshot:
    """A window's pixels as the X server holds them (what is on screen)."""

    def __init__(self, window):
        data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True, timeout=20).stdout
        self.data = data
        # "P6 width height 255", one whitespace byte, then RGB bytes (which
        # may start with what looks like whitespace).
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError(f"unexpected screenshot format {fields!r}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]
        if len(self.pixels) != self.width * self.height * 3:
            raise AssertionError("a screenshot cut short")

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def share_of(self, rect, colours, tolerance=40, step=2, inset=4):
        """The share of the pixels inside `rect` (left, top, right, bottom)
        within `tolerance` of one of `colours`."""
        left, top, right, bottom = (int(v) for v in rect)
        hits = total = 0
        for y in range(max(0, top + inset), min(self.height, bottom - inset), step):
            for x in range(max(0, left + inset), min(self.width, right - inset), step):
                total += 1
                pixel = self.pixel(x, y)
                if any(sum(abs(p - c) for p, c in zip(pixel, colour)) <= tolerance
                       for colour in colours):
                    hits += 1
        return hits / total if total else 0.0

    def save_png(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self.data, check=True, timeout=20)
