#!/usr/bin/env bash
# Builds the program, the floor and the helpers, then measures, each part on
# its own virtual screen and D-Bus session: start and memory next to the floor
# (startup_memory.py), then the interaction figures (interaction_figures.py),
# then the health checks of a 10,000-link library (health_figures), then the
# portal's shortcut on a headless weston (wayland_shortcut_figure.py).
# run-figures.sh [--only start|interactions|health|wayland] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/../.."
only="" runs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --only) only="$2"; shift 2 ;;
    --runs) runs=(--runs "$2"); shift 2 ;;
    *) echo "usage: run-figures.sh [--only start|interactions|health|wayland] [--runs N]" >&2; exit 2 ;;
  esac
done
cmake -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target vantarel webkit_floor map_watch write_library health_figures
# Both take WebKit's shared-memory renderer, as the program does without a GPU.
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 PYTHONDONTWRITEBYTECODE=1
bin=build/bench/desktop
exe=build/src/platform/gtk/vantarel
on_screen() {
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- /usr/bin/python3 "$@"
}
if [ -z "$only" ] || [ "$only" = start ]; then
  on_screen bench/desktop/startup_memory.py --program "$exe" --floor "$bin/webkit_floor" "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = interactions ]; then
  on_screen bench/desktop/interaction_figures.py --program "$exe" --map-watch "$bin/map_watch" \
    --write-library "$bin/write_library" "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = health ]; then
  for groups in 50 500; do  # 1,000 and 10,000 links
    "$bin/health_figures" "${runs[1]:-10}" "$groups"
  done
fi
if [ -z "$only" ] || [ "$only" = wayland ]; then
  cmake --build build -j2 --target fake_portal
  # Its own weston (no X server); the portal and the program share a session bus.
  dbus-run-session -- /usr/bin/python3 bench/desktop/wayland_shortcut_figure.py --program "$exe" \
    --fake-portal build/tests/desktop/fake_portal "${runs[@]}"
fi
