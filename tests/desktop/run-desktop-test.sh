#!/usr/bin/env bash
# Runs one desktop test (a unittest name) on its own virtual screen and D-Bus
# session: run-desktop-test.sh <vantarel executable> <source resources> <test>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export VANTAREL_EXE="$1" VANTAREL_SOURCE_RESOURCES="$2"
export NO_AT_BRIDGE=1 GTK_A11Y=none
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  dbus-run-session -- /usr/bin/python3 "$here/test_desktop.py" -v "$3"
