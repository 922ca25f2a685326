"""The panel's side of the tray, for the end-to-end tests: a stand-in
StatusNotifierWatcher (the fake_sni_watcher program) on the private session
bus, and calls to the program's item and its dbusmenu menu through the
`gdbus` command line."""

import ast
import os
import re
import subprocess

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_PATH = "/StatusNotifierItem"
MENU_PATH = "/MenuBar"


def gdbus_call(destination, path, method, *arguments, timeout=10):
    """Calls `method` (interface.Method) and gives gdbus' text of the reply."""
    done = subprocess.run(["gdbus", "call", "--session", "--dest", destination,
                           "--object-path", path, "--method", method, "--", *arguments],
                          capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise RuntimeError(f"{method} on {destination}: {done.stderr.strip()}")
    return done.stdout.strip()


class Watcher:
    def __init__(self, exe=None):
        self.exe = exe or os.environ["VANTAREL_FAKE_WATCHER"]
        self.process = None

    def start(self):
        self.process = subprocess.Popen([self.exe], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            self.stop()
            raise AssertionError(f"the fake watcher did not start (said {line!r})")
        return self

    def items(self):
        """Every item that ever registered, in order."""
        text = gdbus_call(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                          WATCHER, "RegisteredStatusNotifierItems")
        # (<['name-1', 'name-2']>,) or (<@as []>,)
        return re.findall(r"'([^']*)'", text)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class MenuEntry:
    def __init__(self, item_id, properties):
        self.id = item_id
        self.label = properties.get("label")
        self.type = properties.get("type", "standard")
        self.toggle_type = properties.get("toggle-type")
        self.toggle_state = properties.get("toggle-state")

    def __repr__(self):
        return f"MenuEntry({self.id}, {self.label!r}, {self.type}, {self.toggle_state})"


# One leaf of a GetLayout reply: <(3, {'label': <'Quit'>, ...}, @av [])>
_ENTRY = re.compile(r"<\((\d+), \{(.*?)\}, (?:@av )?\[\]\)>")
# One property of it: 'name': <value>, the value a string or an integer.
_PROPERTY = re.compile(r"'([\w-]+)': <(?:int32 )?('(?:[^'\\]|\\.)*'|-?\d+)>")


def parse_layout(text):
    """The entries of a flat dbusmenu layout, as gdbus prints GetLayout's reply."""
    entries = []
    for item_id, properties in _ENTRY.findall(text):
        values = {name: ast.literal_eval(value) for name, value in _PROPERTY.findall(properties)}
        entries.append(MenuEntry(int(item_id), values))
    return entries


class TrayItem:
    """The program's item as a panel reaches it, by the bus name it registered."""

    def __init__(self, service):
        self.service = service

    def activate(self):
        gdbus_call(self.service, ITEM_PATH, "org.kde.StatusNotifierItem.Activate", "0", "0")

    def property(self, name):
        return gdbus_call(self.service, ITEM_PATH, "org.freedesktop.DBus.Properties.Get",
                          "org.kde.StatusNotifierItem", name)

    def menu(self):
        """Opens the menu as a host does: AboutToShow on the root, then GetLayout."""
        gdbus_call(self.service, MENU_PATH, "com.canonical.dbusmenu.AboutToShow", "0")
        return parse_layout(gdbus_call(self.service, MENU_PATH, "com.canonical.dbusmenu.GetLayout",
                                       "0", "-1", "[]"))

    def entry(self, label):
        for entry in self.menu():
            if entry.label == label:
                return entry
        raise AssertionError(f"no menu entry {label!r}")

    def click(self, label):
        entry = self.entry(label)
        gdbus_call(self.service, MENU_PATH, "com.canonical.dbusmenu.Event",
                   str(entry.id), "clicked", "<int32 0>", "0")
