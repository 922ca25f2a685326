#!/usr/bin/env bash
# Runs one desktop test (module.Class.test_name) on its own virtual screen and
# D-Bus session: run-desktop-test.sh <vantarel executable> <source resources> <test>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export VANTAREL_EXE="$1" VANTAREL_SOURCE_RESOURCES="$2"
export NO_AT_BRIDGE=1 GTK_A11Y=none PYTHONDONTWRITEBYTECODE=1
cd "$here"
exec "$here/../../scripts/virtual-screen.sh" \
  dbus-run-session -- /usr/bin/python3 -m unittest -v "$3"
