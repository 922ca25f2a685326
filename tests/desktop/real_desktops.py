"""Real Wayland desktops for the end-to-end tests and figures: Plasma's
compositor in its virtual mode with its shortcut service (inside kwin), kded5
and the real desktop portal with its KDE backend; and sway headless. Each is
started in the runtime folder and on the session bus of the caller
(run-session-test.sh gives private ones) and ended by stop()."""

import glob
import os
import shutil
import stat
import subprocess
import tempfile
import time

from tray_driver import gdbus_call
from vantarel_driver import stop_process, wait_for

KGLOBALACCEL = "org.kde.kglobalaccel"
PORTAL = "org.freedesktop.portal.Desktop"
KDE_PORTAL = "org.freedesktop.impl.portal.desktop.kde"
# What a desktop runs to open its shortcut settings: the KDE portal opens
# systemsettings://kcm_keys through xdg-open on a BindShortcuts.
SETTINGS_OPENERS = ("xdg-open", "kde-open5", "kioclient5", "kcmshell5", "systemsettings",
                    "systemsettings5")


def service_exec(name):
    """The program the system's D-Bus service file for `name` starts; None
    without one. The test bus has no service folders: we start it ourselves."""
    folders = os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(":")
    for folder in [*folders, "/usr/share"]:
        path = os.path.join(folder, "dbus-1", "services", name + ".service")
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    if line.startswith("Exec="):
                        program = line[5:].split()[0]
                        return program if os.access(program, os.X_OK) else None
    return None


def has_owner(name):
    reply = gdbus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus.NameHasOwner", name)
    return "true" in reply


class Desktop:
    """Processes started for one desktop, their output in one folder."""

    def __init__(self, prefix):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.processes = []
        self.runtime = os.environ["XDG_RUNTIME_DIR"]

    def spawn(self, argv, env, log):
        with open(os.path.join(self.folder, log), "wb") as out:
            process = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def expect_running(self, process, what):
        if process.poll() is not None:
            raise AssertionError(f"{what} ended at start:\n{self.logs()}")
        return True

    def logs(self):
        text = []
        for path in sorted(glob.glob(os.path.join(self.folder, "*.log"))):
            with open(path, errors="replace") as f:
                text.append(f"--- {os.path.basename(path)} ---\n{f.read()[-3000:]}")
        return "\n".join(text)

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process)
        self.processes.clear()
        shutil.rmtree(self.folder, ignore_errors=True)


class Plasma(Desktop):
    """kwin_wayland --virtual with kded5, xdg-desktop-portal and its KDE
    backend. The programs meant to open the shortcut settings are replaced,
    for the portal, by recorders: opened() tells what it tried to open."""

    SOCKET = "wayland-plasma"

    def __init__(self):
        super().__init__("vantarel-plasma-")
        self.recorders = os.path.join(self.folder, "bin")
        self.opened_file = os.path.join(self.folder, "opened")
        os.makedirs(self.recorders)
        for name in SETTINGS_OPENERS:
            path = os.path.join(self.recorders, name)
            with open(path, "w") as f:
                f.write(f'#!/bin/sh\necho "{name} $*" >> "{self.opened_file}"\n')
            os.chmod(path, 0o755)
        home = os.path.join(self.folder, "home")
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true",
                        KDE_SESSION_VERSION="5", QT_QPA_PLATFORM="wayland",
                        WAYLAND_DISPLAY=self.SOCKET,
                        PATH=self.recorders + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        self.env.pop("DISPLAY", None)

    def start_kwin(self):
        argv = ["--virtual", "--no-lockscreen", f"--socket={self.SOCKET}", "--width=1280",
                "--height=800"]
        kwin = shutil.which("kwin_wayland")
        try:
            return self.spawn([kwin, *argv], self.env, "kwin.log")
        except PermissionError:
            # Its file capability (CAP_SYS_RESOURCE) is one a container may
            # not grant: a copy has none.
            copy = os.path.join(self.folder, "kwin_wayland")
            shutil.copyfile(kwin, copy)
            os.chmod(copy, stat.S_IRWXU)
            return self.spawn([copy, *argv], self.env, "kwin.log")

    def start(self):
        kwin = self.start_kwin()
        wait_for(lambda: self.expect_running(kwin, "kwin_wayland")
                 and os.path.exists(os.path.join(self.runtime, self.SOCKET)),
                 timeout=60, what="kwin's socket")
        # kwin holds the shortcut service on Wayland.
        wait_for(lambda: self.expect_running(kwin, "kwin_wayland") and has_owner(KGLOBALACCEL),
                 timeout=60, what="kwin's shortcut service")
        kded = self.spawn(["kded5"], self.env, "kded5.log")
        backend = self.spawn([service_exec(KDE_PORTAL)], self.env, "portal-kde.log")
        wait_for(lambda: self.expect_running(backend, "xdg-desktop-portal-kde")
                 and self.expect_running(kded, "kded5") and has_owner(KDE_PORTAL)
                 and has_owner("org.kde.kded5"), timeout=60, what="kded5 and the KDE portal")
        portal = self.spawn([service_exec(PORTAL)], self.env, "portal.log")
        wait_for(lambda: self.expect_running(portal, "xdg-desktop-portal") and has_owner(PORTAL),
                 timeout=60, what="the desktop portal")
        return self

    def client_env(self):
        """What the program gets, as the desktop's session gives it."""
        return {"WAYLAND_DISPLAY": self.SOCKET, "GDK_BACKEND": "wayland",
                "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true"}

    def components(self):
        """kglobalaccel's component paths, e.g. /component/kwin."""
        reply = gdbus_call(KGLOBALACCEL, "/kglobalaccel", "org.kde.KGlobalAccel.allComponents")
        return [word.strip("[]()',") for word in reply.split() if "/component/" in word]

    def shortcut_names(self, component):
        reply = gdbus_call(KGLOBALACCEL, component, "org.kde.kglobalaccel.Component.shortcutNames")
        return [word.strip("[]()',") for word in reply.split() if word.strip("[]()',")]

    def change_keys(self, component, name, qt_keys):
        """Gives shortcut `name` of `component` the keys `qt_keys` (a Qt key
        code with its modifiers), as the desktop's Shortcuts settings do."""
        unique = component.rsplit("/", 1)[1]
        gdbus_call(KGLOBALACCEL, "/kglobalaccel", "org.kde.KGlobalAccel.setForeignShortcut",
                   f"['{unique}', '{name}', '', '']", f"[{qt_keys}]")

    def invoke(self, component, name):
        """Triggers a shortcut as its keys do; gives CLOCK_MONOTONIC ns just before."""
        at = time.monotonic_ns()
        gdbus_call(KGLOBALACCEL, component, "org.kde.kglobalaccel.Component.invokeShortcut", name)
        return at

    def opened(self):
        try:
            with open(self.opened_file) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


class Sway(Desktop):
    """sway headless (no input devices, software rendering, no Xwayland) with a
    config file of our own; keys are pressed through wtype, a virtual keyboard.
    One more virtual keyboard stays for the whole session: with no keyboard on
    the seat no window ever has the keyboard focus, as on no real desktop.
    sway refuses to run as root: run-session-test.sh runs the tests as an
    unprivileged user (VANTAREL_TEST_NON_ROOT)."""

    def __init__(self):
        super().__init__("vantarel-sway-")
        self.config = os.path.join(self.folder, "config")
        with open(self.config, "w") as f:
            f.write("xwayland disable\noutput HEADLESS-1 resolution 1280x800\n")
        self.swaysock = os.path.join(self.runtime, "sway-ipc.sock")
        self.env = dict(os.environ, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_RENDERER="pixman", WLR_HEADLESS_OUTPUTS="1", SWAYSOCK=self.swaysock)
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.socket = None

    def start(self):
        sway = self.spawn(["sway", "-c", self.config], self.env, "sway.log")

        def sockets():
            self.expect_running(sway, "sway")
            found = [path for path in glob.glob(os.path.join(self.runtime, "wayland-*"))
                     if not path.endswith(".lock")]
            return found and os.path.exists(self.swaysock) and found

        self.socket = os.path.basename(wait_for(sockets, timeout=60, what="sway's sockets")[0])
        self.env["WAYLAND_DISPLAY"] = self.socket
        # wtype holds its keyboard while it sleeps, here for a day.
        keyboard = self.spawn(["wtype", "-s", "86400000"], self.env, "keyboard.log")
        wait_for(lambda: self.expect_running(keyboard, "wtype") and '"capabilities": 0' not in
                 self.msg("-t", "get_seats"), timeout=30, what="a keyboard on sway's seat")
        return self

    def client_env(self):
        return {"WAYLAND_DISPLAY": self.socket, "GDK_BACKEND": "wayland",
                "SWAYSOCK": self.swaysock, "XDG_CURRENT_DESKTOP": "sway"}

    def add_to_config(self, line):
        """Adds `line` to the config file and reloads it, as the user would."""
        with open(self.config, "a") as f:
            f.write(line + "\n")
        self.msg("reload")

    def msg(self, *command):
        done = subprocess.run(["swaymsg", *command], env=self.env, capture_output=True,
                              text=True, timeout=20)
        if done.returncode != 0:
            raise AssertionError(f"swaymsg {command}: {done.stdout}{done.stderr}")
        return done.stdout

    def press(self, modifiers, key):
        """Presses and releases `key` with `modifiers` (wtype names: logo,
        shift, ctrl, alt); gives CLOCK_MONOTONIC ns just before."""
        argv = ["wtype"]
        for modifier in modifiers:
            argv += ["-M", modifier]
        argv += ["-k", key]
        for modifier in reversed(modifiers):
            argv += ["-m", modifier]
        at = time.monotonic_ns()
        subprocess.run(argv, env=self.env, check=True, timeout=20)
        return at


class CoverWindow:
    """cover_window.py on the desktop of `env`: the window the user was in."""

    def __init__(self, env):
        here = os.path.dirname(os.path.abspath(__file__))
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(here, "cover_window.py")],
            env=dict(os.environ, **env), stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            self.stop()
            raise AssertionError(f"the cover window did not show (said {line!r})")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stdout.close()
