"""A plain GTK window as large as the screen, to cover the program's window:
the window a user works in when they summon the board. Prints "ready" once
shown and "active" / "inactive" as the desktop gives or takes its focus."""

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="Cover")
    window.set_default_size(1280, 800)
    window.connect("notify::is-active",
                   lambda *_: print("active" if window.is_active() else "inactive", flush=True))
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
