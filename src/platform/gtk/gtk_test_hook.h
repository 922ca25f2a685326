#pragma once

namespace vantarel::gtk {

class GtkWindowSystem;

// Automation for the end-to-end tests, built only with VANTAREL_TEST_HOOKS and
// off unless $VANTAREL_TEST_SOCKET names a path that is free or holds a socket
// nobody listens on (anything else there is left alone). There it listens on
// a Unix socket; each connection sends one JSON line {"target": "board"|
// "dialog"|"windows"|"objects", "script": "..."} and gets one line back: the
// script's result as JSON text evaluated in that page (so messages the script
// posts travel the page's real path), or for "windows" the state of the
// program's windows, for "objects" the counts of live windows, web views,
// content managers and script handlers; "error: ..." when it cannot answer.
void startTestHook(GtkWindowSystem& windows);

}  // namespace vantarel::gtk
