"""How the desktop tests find criticals in the program's output: a line the
reader misses is a defect no test would fail on."""

import os
import sys
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantarel_driver import critical_lines, criticals_in, toolkit_criticals  # noqa: E402

KEYBOARD = "Gdk-CRITICAL: gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed"


class CriticalLinesTest(unittest.TestCase):
    def test_each_form_of_a_critical_is_found_and_others_are_not(self):
        cases = [
            # (output, the "Domain-CRITICAL: message" expected, or None)
            ("(vantarel:42): Gdk-CRITICAL **: 10:11:12.345: gdk_seat_get_pointer: "
             "assertion 'GDK_IS_SEAT (seat)' failed",
             "Gdk-CRITICAL: gdk_seat_get_pointer: assertion 'GDK_IS_SEAT (seat)' failed"),
            ("(vantarel:42): GLib-GObject-CRITICAL **: 10:11:12.345: g_object_unref: "
             "assertion 'G_IS_OBJECT (object)' failed",
             "GLib-GObject-CRITICAL: g_object_unref: assertion 'G_IS_OBJECT (object)' failed"),
            ("(WebKitWebProcess:7): GLib-CRITICAL **: 10:11:12.345: g_source_remove: x",
             "GLib-CRITICAL: g_source_remove: x"),
            ("(vantarel:42): Gtk-CRITICAL **: gtk_widget_show: assertion failed",
             "Gtk-CRITICAL: gtk_widget_show: assertion failed"),
            ("** (vantarel:42): CRITICAL **: 10:11:12.345: no domain", "CRITICAL: no domain"),
            # Another process' output without its line feed comes first.
            ("loading(vantarel:42): Gdk-CRITICAL **: 10:11:12.345: late",
             "Gdk-CRITICAL: late"),
            ("(vantarel:42): Gtk-WARNING **: 10:11:12.345: only a warning", None),
            ("(vantarel:42): GLib-GIO-CRITICAL is mentioned, not logged", None),
        ]
        for output, expected in cases:
            with self.subTest(output):
                keys = [key for _, key, _ in criticals_in(f"before\n{output}\nafter\n")]
                self.assertEqual(keys, [expected] if expected else [])

    def test_only_allowed_messages_are_left_out(self):
        output = ("(vantarel:1): Gdk-CRITICAL **: 10:00:00.000: gdk_seat_get_keyboard: "
                  "assertion 'GDK_IS_SEAT (seat)' failed\n"
                  "(WebKitWebProcess:2): Gdk-CRITICAL **: 10:00:00.001: gdk_seat_get_keyboard: "
                  "assertion 'GDK_IS_SEAT (seat)' failed\n"
                  "(vantarel:1): Gdk-CRITICAL **: 10:00:00.002: gdk_seat_get_pointer: "
                  "assertion 'GDK_IS_SEAT (seat)' failed\n")
        self.assertEqual(len(critical_lines(output)), 3)
        self.assertEqual(critical_lines(output, {KEYBOARD}),
                         ["(vantarel:1): Gdk-CRITICAL **: 10:00:00.002: gdk_seat_get_pointer: "
                          "assertion 'GDK_IS_SEAT (seat)' failed"])

    def test_the_allowance_is_one_message_a_line(self):
        with mock.patch.dict(os.environ, {"VANTAREL_TOOLKIT_CRITICALS": f"{KEYBOARD}\n\n  x  \n"}):
            self.assertEqual(toolkit_criticals(), {KEYBOARD, "x"})
        with mock.patch.dict(os.environ, clear=True):
            self.assertEqual(toolkit_criticals(), set())


if __name__ == "__main__":
    unittest.main()
