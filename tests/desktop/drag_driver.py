"""Drags from a window of another program (drag_source) onto the program's
windows, with the mouse, as a user would."""

import os
import subprocess


def window_shape(title):
    """X, Y, WIDTH and HEIGHT of the visible window `title` on the screen."""
    window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                               capture_output=True, text=True, timeout=10).stdout.split()[0]
    shape = dict(line.split("=") for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window_id],
        capture_output=True, text=True, timeout=10).stdout.split())
    return {key: int(shape[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")}


def drag(case, arguments, title, at=None, point=None):
    """Drags what drag_source offers for `arguments` and drops it on the
    window `title`: at the fraction `at` of its width and height, or at
    `point` in its own coordinates; "taken" or "refused", as the drag source
    saw it end."""
    source = subprocess.Popen([os.environ["VANTAREL_DRAG_SOURCE"], *arguments],
                              stdout=subprocess.PIPE, text=True)
    case.addCleanup(source.wait, 10)
    case.addCleanup(source.kill)
    case.assertEqual(source.stdout.readline().strip(), "ready")
    shape = window_shape(title)
    if point is None:
        fraction = at or (0.5, 0.5)
        point = (int(shape["WIDTH"] * fraction[0]), int(shape["HEIGHT"] * fraction[1]))
    x, y = shape["X"] + int(point[0]), shape["Y"] + int(point[1])
    # Pressed, moved past the drag threshold, carried over and let go; a
    # pause at each step lets the two windows answer each other. The last
    # steps come back to the point itself.
    subprocess.run(["xdotool", "mousemove", "70", "30", "mousedown", "1",
                    "mousemove", "90", "40", "sleep", "0.3", "mousemove", str(x - 8), str(y - 8),
                    "sleep", "0.3", "mousemove", str(x - 4), str(y - 4), "sleep", "0.3",
                    "mousemove", str(x), str(y), "sleep", "0.3",
                    "mouseup", "1"], check=True, timeout=20)
    return source.stdout.readline().strip()
