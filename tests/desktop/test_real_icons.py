"""Links with no glyph of their own show real icons that the program draws
from what is on the machine: an application's icon from its desktop entry,
a site's icon from a browser's own database, and nothing from the network."""

import http.server
import json
import os
import sqlite3
import struct
import sys
import threading
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import MAIN_WINDOW, ProgramCase, link, one_group  # noqa: E402
from panel_host import Screenshot, window_id  # noqa: E402
from vantarel_driver import wait_for  # noqa: E402

MAGENTA = (255, 0, 255)  # the test application's icon
CYAN = (0, 200, 255)     # the site's icon at the size drawn
GREEN = (0, 160, 0)      # the site's smaller icon, too small to be the one used
APP_ID = "vantarel-test-viewer"


def png(size, colour):
    """A square PNG of one colour."""
    row = b"\x00" + bytes(colour) * size
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * size)) + chunk(b"IEND", b""))


class Recorder(http.server.BaseHTTPRequestHandler):
    asked = []

    def do_GET(self):  # noqa: N802
        Recorder.asked.append(self.path)
        self.send_response(404)
        self.end_headers()

    def log_message(self, *args):
        pass


# Each row's icon box as the page shows it: the image's state and place.
ROWS = """[...document.querySelectorAll('.link')].map(r => {
  const img = r.querySelector('.link-icon img'), box = r.querySelector('.link-icon');
  const b = (img || box).getBoundingClientRect();
  return {title: r.querySelector('.link-title').textContent, glyph: box.firstChild && box.firstChild.nodeType === 3 ? box.firstChild.data : '',
          img: img ? {src: img.getAttribute('src') || '', done: img.complete, width: img.naturalWidth} : null,
          rect: [b.left, b.top, b.right, b.bottom]};
})"""

# Loads `src` in a new image of the page, once; then its natural width when
# loaded, 0 when refused, null while loading.
PROBE = """(src => { const p = window.probes = window.probes || {};
  if (!(src in p)) { const i = new Image(); p[src] = null;
    i.onload = () => { p[src] = i.naturalWidth; }; i.onerror = () => { p[src] = 0; }; i.src = src; }
  return p[src]; })(%s)"""


class RealIconsTest(ProgramCase):
    def setUp(self):
        super().setUp()
        data = os.path.join(self.scratch, "data")
        apps = os.path.join(data, "applications")
        icons = os.path.join(data, "icons", "hicolor", "48x48", "apps")
        os.makedirs(apps)
        os.makedirs(icons)
        with open(os.path.join(apps, APP_ID + ".desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=true\nIcon={APP_ID}\n")
        with open(os.path.join(icons, APP_ID + ".png"), "wb") as f:
            f.write(png(48, MAGENTA))
        self.data_home = data
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
        Recorder.asked = []
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.origin = f"http://127.0.0.1:{server.server_address[1]}"

    def browser_profile(self, page):
        """A Chromium profile whose Favicons database holds two sizes of an
        icon for `page`, made as the browser lays it out."""
        folder = os.path.join(self.scratch, "config", "chromium", "Default")
        os.makedirs(folder)
        db = sqlite3.connect(os.path.join(folder, "Favicons"))
        db.executescript("""
            CREATE TABLE favicons(id INTEGER PRIMARY KEY, url LONGVARCHAR NOT NULL,
                                  icon_type INTEGER DEFAULT 1);
            CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER NOT NULL,
                                         last_updated INTEGER DEFAULT 0, image_data BLOB,
                                         width INTEGER DEFAULT 0, height INTEGER DEFAULT 0,
                                         last_requested INTEGER NOT NULL DEFAULT 0);
            CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY, page_url LONGVARCHAR NOT NULL,
                                      icon_id INTEGER);""")
        db.execute("INSERT INTO favicons VALUES (1, ?, 1)", (self.origin + "/favicon.ico",))
        db.execute("INSERT INTO favicon_bitmaps (icon_id, image_data, width, height) VALUES (1, ?, 16, 16)",
                   (png(16, GREEN),))
        db.execute("INSERT INTO favicon_bitmaps (icon_id, image_data, width, height) VALUES (1, ?, 32, 32)",
                   (png(32, CYAN),))
        db.execute("INSERT INTO icon_mapping (page_url, icon_id) VALUES (?, 1)", (page,))
        db.commit()
        db.close()

    def rows(self):
        return {row["title"]: row for row in self.program.evaluate(ROWS)}

    def test_app_and_site_links_show_their_real_icons_and_nothing_is_fetched(self):
        page = self.origin + "/docs/start"
        self.browser_profile(page)
        links = [link("L1", "Viewer", "App", APP_ID),
                 link("L2", "Docs", "Chrome", page),
                 # Another page of the site: the site's icon still.
                 link("L3", "Docs elsewhere", "Finder", self.origin + "/other"),
                 link("L4", "Folder", "Finder", self.scratch),
                 # No browser keeps an icon for it: the generic web icon.
                 link("L8", "Unknown site", "Chrome", "https://nothing-stored.invalid/"),
                 link("L5", "Command", "Shell", "true"),
                 link("L6", "Not installed", "App", "no-such-application-here"),
                 dict(link("L7", "Own glyph", "App", APP_ID), icon="\u2b50")]
        program = self.start(one_group(links), extra_env={"XDG_DATA_HOME": self.data_home})
        wait_for(lambda: all(r["img"] is None or r["img"]["done"] for r in self.rows().values())
                 and self.rows()["Viewer"]["img"]["width"] > 0, what="the icons to load")
        rows = self.rows()
        for title in ("Viewer", "Docs", "Docs elsewhere", "Folder", "Unknown site"):
            self.assertEqual(rows[title]["img"]["width"], 18, f"{title}: drawn at the size shown")
        # No icon stands for a command, nor for an application not installed:
        # the glyph box stays as it was.
        self.assertIsNone(rows["Command"]["img"])
        self.assertIsNone(rows["Not installed"]["img"])
        self.assertEqual((rows["Own glyph"]["img"], rows["Own glyph"]["glyph"]), (None, "\u2b50"))

        shot = Screenshot(window_id(MAIN_WINDOW))
        for title, colour in (("Viewer", MAGENTA), ("Docs", CYAN), ("Docs elsewhere", CYAN)):
            share = shot.share_of(rows[title]["rect"], [colour], inset=3, step=1)
            self.assertGreater(share, 0.9, f"{title}'s icon on screen in {colour}")

        # Applications by their desktop id, as the find box shows them; an id
        # is never a path, and an unknown one is refused.
        def probe(src):
            return wait_for(lambda: (w := program.evaluate(PROBE % json.dumps(src))) is not None
                            and [w], what=f"{src} to load or fail")[0]
        self.assertEqual(probe(f"vantarel-icon://app/{APP_ID}.desktop?s=32"), 32)
        for refused in ("vantarel-icon://app/nothing-installed.desktop",
                        "vantarel-icon://app/..%2F..%2Fapplications%2F" + APP_ID + ".desktop",
                        "vantarel-icon://link/NO-SUCH-LINK", "vantarel-icon://link/L5"):
            self.assertEqual(probe(refused), 0, refused)

        # The link dialog shows the icon for an empty field and offers it
        # beside the glyphs; a glyph picked takes its place.
        program.post({"action": "editLink", "groupId": "G1", "linkId": "L1"})
        wait_for(lambda: program.page_ready("dialog"), what="the link dialog")
        preview = ("(i => i ? [i.complete, i.naturalWidth] : null)"
                   "(document.querySelector('#preview-icon img'))")
        wait_for(lambda: (p := program.evaluate(preview, "dialog")) and p[0] and p[1] > 0,
                 what="the application's icon in the preview")
        checked = "document.querySelector('.chip[aria-checked=\"true\"]').getAttribute('aria-label')"
        self.assertEqual(program.evaluate(checked, "dialog"), "Automatic icon")
        program.evaluate("document.querySelector('.chip[aria-label=\"Icon \\u{1F680}\"]').click(); true",
                         "dialog")
        self.assertEqual(program.evaluate(f"[{preview}, document.getElementById('preview-icon').textContent]",
                                          "dialog"), [None, "\U0001F680"])
        program.evaluate("document.querySelector('.chip[aria-label=\"Automatic icon\"]').click(); true",
                         "dialog")
        program.evaluate("document.getElementById('save').click(); true", "dialog")
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="the dialog to close")
        self.assertEqual(program.library()[0]["links"][0]["icon"], "", "automatic is stored as empty")
        self.assertEqual(Recorder.asked, [], "nothing asked the network for an icon")

        # On a display at twice the scale, drawn with twice the pixels.
        self.assertEqual(program.criticals(), [])
        program.stop()
        program = self.start(extra_env={"XDG_DATA_HOME": self.data_home, "GDK_SCALE": "2"})
        wait_for(lambda: (r := self.rows()["Viewer"]["img"]) and r["done"] and r["width"],
                 what="the icon at twice the scale")
        self.assertEqual(self.rows()["Viewer"]["img"]["width"], 36)


if __name__ == "__main__":
    import unittest
    unittest.main()
