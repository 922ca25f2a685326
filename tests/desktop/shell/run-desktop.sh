#!/bin/sh
# Runs a test under a private X server and a private session bus, so it
# neither needs nor disturbs the user's desktop; exits 77 (skipped) when a
# program for them is missing.
set -eu
missing=""
for tool in Xvfb xauth xdpyinfo dbus-run-session; do
  command -v "$tool" >/dev/null || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "SKIPPED: needs$missing (scripts/install-deps.sh installs them)"
  exit 77
fi
# No accessibility bus: it only adds a service and noise to each run.
export NO_AT_BRIDGE=1
# No service folders on that bus: a desktop portal installed here must not
# answer in place of the stand-in.
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/../../../scripts/virtual-screen.sh" \
  dbus-run-session --config-file="$here/../private-session.conf" -- "$@"
