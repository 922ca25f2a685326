#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# With no $DISPLAY it runs on a virtual screen (Xvfb) with its own D-Bus
# session, writes out/screenshot.png once the window is up and keeps running
# until Ctrl-C; --screenshot-only stops after the screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

screenshot_only=0
for argument in "$@"; do
  case "$argument" in
    --screenshot-only) screenshot_only=1 ;;
    *) echo "usage: scripts/run.sh [--screenshot-only]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
cmake -B build -DCMAKE_BUILD_TYPE=Release -DVANTAREL_TEST_HOOKS=OFF >/dev/null
cmake --build build -j2
exe=build/src/platform/gtk/vantarel

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${own_bus_pid:-}" ]; then kill "$own_bus_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  display=99
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  Xvfb ":${display}" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":${display}"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  eval "$(dbus-launch --sh-syntax)"
  own_bus_pid=$DBUS_SESSION_BUS_PID
fi

"$exe" &
program=$!
pids=("$program" "${pids[@]}")

if [ "$headless" = 1 ]; then
  timeout 30 xdotool search --sync --name "Shortcuts Manager" >/dev/null
  sleep 2  # let the page paint
  mkdir -p out
  import -window root out/screenshot.png
  echo "Screenshot: out/screenshot.png"
  if [ "$screenshot_only" = 1 ]; then exit 0; fi
  echo "Running on the virtual screen $DISPLAY; Ctrl-C stops it."
fi
wait "$program"
