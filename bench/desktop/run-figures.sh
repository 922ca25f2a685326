#!/usr/bin/env bash
# Builds the program, the floor and the helpers, then measures, each piece on
# its own virtual screen and D-Bus session, under openbox where a window is
# shown:
#   start     start to first paint on screen beside the floor (start_figure.py),
#             then the board at 16, 1,000, 10,000 and 50,000 links
#             (board_paint_figure.py), both with the same on-screen end point
#   save      main-loop stalls through 100 drags at each size (save_stall_figure.py)
#             and the writes through the real file store (save_figures)
#   dialogs   memory through 200 dialogs (dialog_memory_figure.py)
#   toggle    `vantarel --toggle` to the window mapped (toggle_figure.py)
#   interactions, shortcut   (interaction_figures.py)
#   health    the health checks of 1,000 and 10,000 links (health_figures)
#   wayland   the portal's shortcut on a headless weston
#   find      keydown to results on screen in the program beside rofi -dmenu -i at
#             16, 300 and 10,000 links (find_figure.py), and a page-level
#             diagnostic in chromium
#   drag      the layout a group and a link drag cost on a 10,000-link board in
#             chromium (bench/pages/drag_layout_figure.mjs)
# The load average is printed with each: other work on the machine shows in
# the figures.
# run-figures.sh [--only start|save|dialogs|toggle|interactions|shortcut|health|wayland|find|drag]
#                [--runs N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
only="" runs=() build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --only) only="$2"; shift 2 ;;
    --runs) runs=(--runs "$2"); shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: run-figures.sh [--only start|save|dialogs|toggle|interactions|shortcut|health|wayland|find|drag]" \
         "[--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done
cmake -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTAREL_PLATFORM=gtk -DVANTAREL_BUILD_BENCH=ON \
  -DVANTAREL_TEST_HOOKS=ON >/dev/null
cmake --build "$build" -j2 --target vantarel vantarel_board webkit_floor map_watch paint_watch \
  write_library health_figures save_figures
# Both take WebKit's shared-memory renderer, as the program does without a GPU.
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 PYTHONDONTWRITEBYTECODE=1
bin=$build/bench/desktop
exe=$build/src/platform/gtk/vantarel
loadavg() { echo "load average before $1: $(cut -d' ' -f1-3 /proc/loadavg)"; }
on_screen() {
  scripts/virtual-screen.sh dbus-run-session -- /usr/bin/python3 "$@"
}
# the same, with openbox managing the windows
on_desktop() {
  scripts/virtual-screen.sh dbus-run-session -- \
    sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec /usr/bin/python3 "$@"' python3 "$@"
}
if [ -z "$only" ] || [ "$only" = start ]; then
  loadavg "the start figures"
  on_screen bench/desktop/start_figure.py --program "$exe" --floor "$bin/webkit_floor" \
    --paint-watch "$bin/paint_watch" --write-library "$bin/write_library" "${runs[@]}"
  on_desktop bench/desktop/board_paint_figure.py --program "$exe" --paint-watch "$bin/paint_watch" \
    --write-library "$bin/write_library" --sizes 16,1000,10000,50000 "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = save ]; then
  loadavg "the save figures"
  on_screen bench/desktop/save_stall_figure.py --program "$exe" --write-library "$bin/write_library"
  "$bin/save_figures"
fi
if [ -z "$only" ] || [ "$only" = dialogs ]; then
  loadavg "the dialog memory figure"
  on_desktop bench/desktop/dialog_memory_figure.py --program "$exe"
fi
if [ -z "$only" ] || [ "$only" = toggle ]; then
  loadavg "the toggle figure"
  on_desktop bench/desktop/toggle_figure.py --program "$exe" --map-watch "$bin/map_watch" "${runs[@]}"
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
  loadavg "the find page-level diagnostic in chromium"
  node bench/pages/find_figure.mjs --library "$library" "${rounds[@]}" --profile
  loadavg "the find figure: the program beside rofi, on screen"
  on_screen bench/desktop/find_figure.py --program "$exe" --write-library "$bin/write_library" \
    --map-watch "$bin/map_watch" --floor "$bin/webkit_floor" "${rounds[@]}"
fi
if [ -z "$only" ] || [ "$only" = drag ]; then
  [ -d tests/pages/node_modules ] || (cd tests/pages && npm ci --no-audit --no-fund)
  drag_rounds=()
  [ ${#runs[@]} -gt 0 ] && drag_rounds=(--rounds "${runs[1]}")
  loadavg "the drag layout figure in chromium"
  node bench/pages/drag_layout_figure.mjs "${drag_rounds[@]}"
fi
