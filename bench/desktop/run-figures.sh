#!/usr/bin/env bash
# Builds the program, the floor and the helpers, then measures, each part on
# its own virtual screen and D-Bus session: start and memory next to the floor
# (startup_memory.py), then the interaction figures (interaction_figures.py),
# then the health checks of a 10,000-link library (health_figures), then the
# portal's shortcut on a headless weston (wayland_shortcut_figure.py), then the
# find box on a 10,000-link board in chromium (bench/pages/find_figure.mjs)
# and in the program (find_figure.py). The load average is printed with each:
# other work on the machine shows in the figures.
# run-figures.sh [--only start|interactions|shortcut|health|wayland|find]
#                [--runs N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
only="" runs=() build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --only) only="$2"; shift 2 ;;
    --runs) runs=(--runs "$2"); shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: run-figures.sh [--only start|interactions|shortcut|health|wayland|find]" \
         "[--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done
cmake -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTAREL_PLATFORM=gtk -DVANTAREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target vantarel webkit_floor map_watch write_library health_figures
# Both take WebKit's shared-memory renderer, as the program does without a GPU.
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 PYTHONDONTWRITEBYTECODE=1
bin=$build/bench/desktop
exe=$build/src/platform/gtk/vantarel
loadavg() { echo "load average before $1: $(cut -d' ' -f1-3 /proc/loadavg)"; }
on_screen() {
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- /usr/bin/python3 "$@"
}
if [ -z "$only" ] || [ "$only" = start ]; then
  on_screen bench/desktop/startup_memory.py --program "$exe" --floor "$bin/webkit_floor" "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = interactions ] || [ "$only" = shortcut ]; then
  loadavg "the interaction figures"
  shortcut_only=()
  [ "$only" = shortcut ] && shortcut_only=(--shortcut-only)
  on_screen bench/desktop/interaction_figures.py --program "$exe" --map-watch "$bin/map_watch" \
    --write-library "$bin/write_library" "${runs[@]}" "${shortcut_only[@]}"
fi
if [ -z "$only" ] || [ "$only" = health ]; then
  for groups in 50 500; do  # 1,000 and 10,000 links
    "$bin/health_figures" "${runs[1]:-10}" "$groups"
  done
fi
if [ -z "$only" ] || [ "$only" = wayland ]; then
  cmake --build "$build" -j2 --target fake_portal
  loadavg "the Wayland figure"
  # Its own weston (no X server); the portal and the program share a session bus.
  dbus-run-session -- /usr/bin/python3 bench/desktop/wayland_shortcut_figure.py --program "$exe" \
    --fake-portal "$build/tests/desktop/fake_portal" "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = find ]; then
  library=$(mktemp --suffix=.json)
  trap 'rm -f "$library"' EXIT
  "$bin/write_library" 500 20 "$library"  # 10,000 links
  [ -d tests/pages/node_modules ] || (cd tests/pages && npm ci --no-audit --no-fund)
  rounds=()
  [ ${#runs[@]} -gt 0 ] && rounds=(--rounds "${runs[1]}")
  loadavg "the find figure in chromium"
  node bench/pages/find_figure.mjs --library "$library" "${rounds[@]}" --profile
  loadavg "the find figure in the program"
  on_screen bench/desktop/find_figure.py --program "$exe" --write-library "$bin/write_library" \
    "${rounds[@]}"
fi
