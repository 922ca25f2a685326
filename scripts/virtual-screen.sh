#!/usr/bin/env bash
# Runs a command on a private virtual screen (Xvfb, 1280x800, or the
# VANTAREL_SCREEN_SIZE given, such as 1024x600) and ends the screen with it:
# virtual-screen.sh <command> [arguments...]
# The server picks a free display itself (-displayfd), so parallel runs cannot
# race for one, and the command starts only once a client has connected: a
# command started a moment too early (seen with xvfb-run on a loaded machine)
# finds no display and fails for nothing.
set -euo pipefail

dir=$(mktemp -d -t vantarel-screen.XXXXXX)
xvfb=
# shellcheck disable=SC2317  # called by the trap
finish() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    # Waited for, so the display is free before the next run looks for one.
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export XAUTHORITY="$dir/Xauthority"
cookie=$(mcookie)
# The server loads every cookie in the file whatever display it names; the
# entry for the real display is added once the server tells its number.
touch "$XAUTHORITY"
xauth -q add :0 . "$cookie"

mkfifo "$dir/displayfd"
Xvfb -displayfd 3 -screen 0 "${VANTAREL_SCREEN_SIZE:-1280x800}x24" -nolisten tcp -auth "$XAUTHORITY" \
  3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
number=
read -r -t 60 number <"$dir/displayfd" || true
if [ -z "$number" ]; then
  echo "virtual-screen.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
xauth -q add "$DISPLAY" . "$cookie"

ready=0
for _ in $(seq 300); do
  if xdpyinfo >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
if [ "$ready" != 1 ]; then
  echo "virtual-screen.sh: no client could connect to $DISPLAY:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

status=0
"$@" || status=$?
exit "$status"
