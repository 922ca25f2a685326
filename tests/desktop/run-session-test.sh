#!/usr/bin/env bash
# Runs desktop tests that start a real desktop's compositor themselves
# (real_desktops.py: Plasma's kwin_wayland --virtual, sway headless), each run
# with its own runtime folder and D-Bus session and no display:
#
#   run-session-test.sh <vantarel executable> <source resources> <test>...
#
# <test> is what `python3 -m unittest` takes, looked up in this folder.
# VANTAREL_TEST_NEEDS names the programs the tests need; without one of them
# the run exits 77 (skipped, for ctest), as when every test was skipped.
# VANTAREL_TEST_NON_ROOT=1: started as root, the tests run as the
# unprivileged user nobody (sway refuses to run as root); skipped where that
# user cannot run the program.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 <vantarel executable> <source resources> <test>..." >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=SCRIPTDIR/runner-common.sh
. "$here/runner-common.sh"
skip_without_test_hooks
# shellcheck disable=SC2086  # a list of names
skip_without dbus-run-session gdbus ${VANTAREL_TEST_NEEDS:-}
if [ -n "${VANTAREL_TEST_NON_ROOT:-}" ] && [ "$(id -u)" -eq 0 ]; then
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if ! command -v setpriv >/dev/null || ! "${as_nobody[@]}" test -x "$1" -a -r "$here/run_case.py"; then
    echo "SKIPPED: needs an unprivileged user that can run $1 (nobody cannot here)"
    exit 77
  fi
  exec "${as_nobody[@]}" --pdeathsig TERM env -u VANTAREL_TEST_NON_ROOT "$0" "$@"
fi
export VANTAREL_EXE="$1" VANTAREL_SOURCE_RESOURCES="$2"
shift 2
export NO_AT_BRIDGE=1 GTK_A11Y=none PYTHONDONTWRITEBYTECODE=1

runtime="$(mktemp -d "${TMPDIR:-/tmp}/vantarel-session.XXXXXX")"
chmod 0700 "$runtime"
# The desktops' own files (kglobalaccel's, sway's) go in folders the tests
# make; HOME is a folder of this run, never the user's.
export XDG_RUNTIME_DIR="$runtime" HOME="$runtime/home"
mkdir "$HOME"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
trap 'rm -rf "$runtime"' EXIT
trap 'exit 130' INT TERM
run_cases_in_private_session "$@"
