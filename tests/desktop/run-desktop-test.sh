#!/usr/bin/env bash
# Runs desktop tests (module, module.Class or module.Class.test_name) on their
# own virtual screen and D-Bus session:
#   run-desktop-test.sh <vantarel executable> <source resources> <test>...
# Exits 77, which ctest counts as skipped, when every test was skipped or a
# program needed is missing; VANTAREL_TEST_NEEDS names more programs a test
# needs (separated by spaces).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=SCRIPTDIR/runner-common.sh
. "$here/runner-common.sh"
skip_without_test_hooks
# shellcheck disable=SC2086  # a list of names
skip_without Xvfb xauth xdpyinfo dbus-run-session ${VANTAREL_TEST_NEEDS:-}
export VANTAREL_EXE="$1" VANTAREL_SOURCE_RESOURCES="$2"
export NO_AT_BRIDGE=1 GTK_A11Y=none PYTHONDONTWRITEBYTECODE=1
cd "$here"
# The bus has no service folders: a desktop portal installed here must not
# answer in place of the stand-ins.
exec "$here/../../scripts/virtual-screen.sh" \
  dbus-run-session --config-file="$here/private-session.conf" -- /usr/bin/python3 run_case.py "${@:3}"
