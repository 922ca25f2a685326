#!/bin/sh
# Runs a test under a private X server and a private session bus, so it
# neither needs nor disturbs the user's desktop.
set -eu
# No accessibility bus: it only adds a service and noise to each run.
export NO_AT_BRIDGE=1
exec "$(dirname "$0")/../../../scripts/virtual-screen.sh" dbus-run-session -- "$@"
