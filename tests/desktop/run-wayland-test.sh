#!/usr/bin/env bash
# Runs desktop tests natively on Wayland: a headless weston on its own socket,
# with no input devices at all (no pointer, no keyboard: what a headless
# compositor or a remote session may give), and a private D-Bus session.
#
#   run-wayland-test.sh <vantarel executable> <source resources> <test>...
#
# <test> is what `python3 -m unittest` takes (module, module.Class or
# module.Class.test_name), looked up in this folder as with
# run-desktop-test.sh. Exits 77 (skipped, for ctest) when every test was
# skipped or a program needed is missing. The tests get VANTAREL_EXE and
# VANTAREL_SOURCE_RESOURCES; the rest of the environment passes through
# (VANTAREL_FAKE_WATCHER, VANTAREL_BARE_WEBVIEW... as ctest sets them). To
# register a case, add it to the Wayland list in CMakeLists.txt here; by
# hand, from the build folder:
#   VANTAREL_BARE_WEBVIEW=tests/desktop/bare_webview \
#     ../main/tests/desktop/run-wayland-test.sh src/platform/gtk/vantarel \
#     ../main/resources test_wayland
#
# Inside, DISPLAY is unset, WAYLAND_DISPLAY names the compositor's socket,
# GDK_BACKEND=wayland, and XDG_RUNTIME_DIR is a private 0700 folder removed
# afterwards (so a D-Bus service the tests start may put its sockets there).
# VANTAREL_WESTON_LOG names the compositor's log while the tests run.
# VANTAREL_WESTON_ARGS gives weston more options (e.g. --shell=kiosk-shell.so).
# ProgramCase (desktop_case.py) fails a test whose program logged a critical
# beyond VANTAREL_TOOLKIT_CRITICALS, set below.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 <vantarel executable> <source resources> <test>..." >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=SCRIPTDIR/runner-common.sh
. "$here/runner-common.sh"
skip_without_test_hooks
skip_without weston dbus-run-session
export VANTAREL_EXE="$1" VANTAREL_SOURCE_RESOURCES="$2"
shift 2
export NO_AT_BRIDGE=1 GTK_A11Y=none PYTHONDONTWRITEBYTECODE=1

# What GTK and WebKitGTK log by themselves on a compositor with no seat, which
# the program cannot avoid: "Domain-CRITICAL: message", one a line. Measured
# with bare_webview (a GtkWindow holding a WebKitWebView that loads one page,
# nothing of ours) under this script: its UI process logged the line below
# twice (GTK's key bindings and the view's construction read the keymap
# through the missing seat), its web process once; under Xvfb it logged no
# critical. test_toolkit_floor checks the list is still exact, and on
# failure tells what is logged now, by process.
export VANTAREL_TOOLKIT_CRITICALS="Gdk-CRITICAL: gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed"

runtime="$(mktemp -d "${TMPDIR:-/tmp}/vantarel-wayland.XXXXXX")"
chmod 0700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
socket="wayland-vantarel"
export VANTAREL_WESTON_LOG="$runtime/weston.log"

weston_pid=""
# shellcheck disable=SC2317  # called by the trap
finish() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap finish EXIT
trap 'exit 130' INT TERM

# No --xwayland: nothing may fall back to X11 unnoticed. weston ends with
# this script even when it is killed (a ctest timeout).
# shellcheck disable=SC2086
setpriv --pdeathsig TERM weston --backend=headless-backend.so --socket="$socket" \
  --idle-time=0 --no-config --width=1280 --height=800 ${VANTAREL_WESTON_ARGS:-} \
  >"$VANTAREL_WESTON_LOG" 2>&1 &
weston_pid=$!

# The socket appears once weston listens on it.
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "weston ended at start:" >&2
    cat "$VANTAREL_WESTON_LOG" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "weston did not open its socket in 10 s:" >&2
  cat "$VANTAREL_WESTON_LOG" >&2
  exit 1
fi

unset DISPLAY
export WAYLAND_DISPLAY="$socket" GDK_BACKEND=wayland
run_cases_in_private_session "$@"
