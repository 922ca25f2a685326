"""Nothing but the program's own pages loads in its views or speaks to it,
and nothing in a library makes a page reach the network."""

import http.server
import json
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_case import ProgramCase, link, one_group  # noqa: E402
from drag_driver import drag  # noqa: E402
from vantarel_driver import HANDLER, wait_for  # noqa: E402


class Recorder(http.server.BaseHTTPRequestHandler):
    """Answers every request with a page that would post to the program, and
    keeps the paths asked for."""
    asked = []
    page = b""

    def do_GET(self):  # noqa: N802
        Recorder.asked.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.end_headers()
        self.wfile.write(Recorder.page)

    def log_message(self, *args):
        pass


def clone_script(group_id):
    message = json.dumps({"action": "cloneGroup", "groupId": group_id})
    return f"<script>window.webkit.messageHandlers.{HANDLER}.postMessage({message})</script>"


class PageGuardTest(ProgramCase):
    def serve(self):
        Recorder.asked = []
        Recorder.page = f"<html><body>{clone_script('G1')}</body></html>".encode()
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return f"http://127.0.0.1:{server.server_address[1]}"

    def refused(self, address):
        wait_for(lambda: f"Refused to go to {address}" in self.program.log(),
                 what=f"{address} to be refused")

    def test_the_views_stay_on_their_pages_and_a_colour_reaches_no_server(self):
        origin = self.serve()
        beacon = f"var(--none, url({origin}/colour))"
        groups = one_group([link("L1", "Beacon", "Finder", "/tmp")])
        groups[0]["headerColor"] = beacon
        groups[0]["bgColor"] = f"url({origin}/background)"
        groups[0]["links"][0]["color"] = beacon
        program = self.start(groups)
        program.wait_board_loaded()
        wait_for(lambda: "Beacon" in program.board_text(), what="the link on the board")
        # The board shows the default colours in their place.
        shown = program.evaluate(
            "[getComputedStyle(document.querySelector('.link')).getPropertyValue('--link-color').trim(),"
            " getComputedStyle(document.querySelector('.group')).backgroundColor]")
        self.assertEqual(shown, ["#3b82f6", "rgb(45, 55, 72)"])
        # The board's own messages are taken, and a save keeps what the
        # library holds.
        program.post({"action": "moveGroup", "groupId": "G1", "x": 345, "y": 210})
        wait_for(lambda: program.library()[0]["x"] == 345, what="the move in library.json")

        program.post({"action": "editLink", "groupId": "G1", "linkId": "L1"})
        wait_for(lambda: program.page_ready("dialog"), what="the link dialog")
        self.assertEqual(program.evaluate("document.getElementById('color').value", "dialog"), beacon,
                         "the dialog shows the stored text as it is")
        dropped = os.path.join(self.scratch, "dropped.html")
        with open(dropped, "w") as f:
            f.write(f"<html><body>{clone_script('G1')}</body></html>")
        # What a dropped link or file, a script or a new window would open.
        program.evaluate(f"location.href = {json.dumps(origin + '/dialog')}; true", "dialog")
        self.refused(origin + "/dialog")
        # Dropped on the dialog outside its fields, a file or a link is taken
        # by the view and not opened.
        for address in ("file://" + dropped, origin + "/dropped"):
            self.drop_until_refused(address, "Edit Link", at=(0.5, 0.04))
        program.post({"action": "cancel"}, target="dialog")
        wait_for(lambda: not (w := program.window("Edit Link")) or not w["visible"],
                 what="the dialog to close")

        program.evaluate("window.mark = 1; true")
        # WebKit itself keeps a page from opening a file; the addresses after
        # it are refused by the program, one at a time (an address set before
        # the one before is decided takes its place).
        program.evaluate(f"location.href = {json.dumps('file://' + dropped)}; true")
        for address in (origin + "/board", "data:text/html," + clone_script("G1")):
            program.evaluate(f"location.href = {json.dumps(address)}; true")
            self.refused(address)
        # The board reads its drops itself: one on its toolbar is refused, and
        # none is opened in the view.
        self.assertEqual(self.drop("file://" + dropped, "Shortcuts Manager", at=(0.5, 0.02)), "refused")
        self.assertIsNone(program.evaluate(f"window.open({json.dumps(origin + '/window')})"))
        self.assertEqual(program.evaluate("[window.mark, location.href]"), [1, "about:blank"])

        # Once the page's address is not the program's own, what it posts is
        # not taken.
        program.evaluate("history.pushState(null, '', 'about:blank#elsewhere');"
                         f"window.webkit.messageHandlers.{HANDLER}.postMessage("
                         "{action: 'cloneGroup', groupId: 'G1'}); true")
        wait_for(lambda: "Refused a message from about:blank#elsewhere" in program.log(),
                 what="the message to be refused")

        stored = program.library()
        self.assertEqual(len(stored), 1, "no message of another page was carried out")
        self.assertEqual((stored[0]["headerColor"], stored[0]["links"][0]["color"]), (beacon, beacon),
                         "the saved library keeps the colours it held")
        self.assertEqual(Recorder.asked, [], "no page asked the loopback server for anything")

    def drop_until_refused(self, address, title, at):
        """Drops `address` on the window until the program refuses to go
        there: now and then a drop this quick ends with WebKit asking to go
        nowhere at all, which is no test of the refusal."""
        for _ in range(3):
            self.assertEqual(self.drop(address, title, at), "taken")
            try:
                wait_for(lambda: f"Refused to go to {address}" in self.program.log(), timeout=5,
                         what=f"{address} to be refused")
                return
            except AssertionError:
                pass
        self.refused(address)

    def drop(self, uri, title, at=(0.5, 0.5)):
        return drag(self, [uri], title, at=at)
