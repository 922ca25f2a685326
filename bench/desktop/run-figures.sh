#!/usr/bin/env bash
# Builds the program and the floor, then measures both on one virtual screen
# and D-Bus session. Extra arguments go to startup_memory.py (--runs, --templates).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target vantarel webkit_floor
# Both take WebKit's shared-memory renderer, as the program does without a GPU.
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- \
  /usr/bin/python3 bench/desktop/startup_memory.py \
  --program build/src/platform/gtk/vantarel --floor build/bench/desktop/webkit_floor "$@"
