#!/usr/bin/env bash
# Builds the program, the floor and the helpers, then measures, each piece on
# its own virtual screen and D-Bus session, under openbox where a window is
# shown:
#   start     start to first paint on screen beside the floor (start_figure.py),
#             then the board at 16, 1,000, 10,000 and 50,000 links with the
#             floor in each round (board_paint_figure.py), both with the same
#             on-screen end point, pinned to CPUs 2 and 3
#   save      a real pointer drag's mouse-up to library.json replaced, and the
#             main loop's longest stall through the drags, at 16, 1,000 and 10,000
#             links, pinned (save_stall_figure.py); the writes through the real
#             file store (save_figures)
#   dialogs   memory through 200 dialogs (dialog_memory_figure.py)
#   rest      memory at rest after a block of use, beside the floor showing the
#             same board and xfce4-appfinder (rest_memory_figure.py)
#   toggle    `vantarel --toggle` to the window mapped (toggle_figure.py)
#   interactions, shortcut   (interaction_figures.py)
#   health    the health checks of 1,000 and 10,000 links (health_figures)
#   wayland   the portal's shortcut on a headless weston
#   desktops  the shortcut and a covered window's --toggle to the board in front
#             with the find box focused, on Plasma (kwin_wayland --virtual and
#             its portal), sway headless and X11 under openbox, pinned to two
#             cores (desktop_shortcut_figure.py)
#   find      keydown to results on screen in the program beside rofi -dmenu -i at
#             16, 300 and 10,000 links (find_figure.py), and a page-level
#             diagnostic in chromium
#   drag      a real pointer drag of a group at 16, 1,000 and 10,000 links beside
#             the floor's drag, each move and the release timed on the screen
#             (drag_figure.py, pinned); then, as a page-level diagnostic only,
#             the layout a drag costs in chromium (bench/pages/drag_layout_figure.mjs)
# The load average is printed with each: other work on the machine shows in
# the figures.
# run-figures.sh [--only start|save|dialogs|rest|toggle|interactions|shortcut|health|wayland|desktops|find|drag]
#                [--runs N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
only="" runs=() build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --only) only="$2"; shift 2 ;;
    --runs) runs=(--runs "$2"); shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: run-figures.sh [--only start|save|dialogs|rest|toggle|interactions|shortcut|health|wayland|desktops|find|drag]" \
         "[--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done
cmake -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTAREL_PLATFORM=gtk -DVANTAREL_BUILD_BENCH=ON \
  -DVANTAREL_TEST_HOOKS=ON >/dev/null
cmake --build "$build" -j2 --target vantarel vantarel_board webkit_floor map_watch paint_watch \
  drag_watch write_library health_figures save_figures
# Both take WebKit's shared-memory renderer, as the program does without a GPU.
export WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1 PYTHONDONTWRITEBYTECODE=1
bin=$build/bench/desktop
exe=$build/src/platform/gtk/vantarel
loadavg() { echo "load average before $1: $(cut -d' ' -f1-3 /proc/loadavg)"; }
# Session buses with no service folders: a desktop portal installed here is
# not started behind a figure's back.
bus=(dbus-run-session --config-file=tests/desktop/private-session.conf --)
on_screen() {
  scripts/virtual-screen.sh "${bus[@]}" /usr/bin/python3 "$@"
}
# the same, with openbox managing the windows
on_desktop() {
  scripts/virtual-screen.sh "${bus[@]}" \
    sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec /usr/bin/python3 "$@"' python3 "$@"
}
if [ -z "$only" ] || [ "$only" = start ]; then
  loadavg "the start figures"
  on_screen bench/desktop/start_figure.py --program "$exe" --floor "$bin/webkit_floor" \
    --paint-watch "$bin/paint_watch" --write-library "$bin/write_library" --cpus 2,3 "${runs[@]}"
  on_desktop bench/desktop/board_paint_figure.py --program "$exe" --paint-watch "$bin/paint_watch" \
    --write-library "$bin/write_library" --sizes 16,1000,10000,50000 --floor "$bin/webkit_floor" \
    --cpus 2,3 "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = save ]; then
  loadavg "the save figures"
  on_screen bench/desktop/save_stall_figure.py --program "$exe" --drag-watch "$bin/drag_watch" \
    --write-library "$bin/write_library" --cpus 2,3 "${runs[@]}"
  "$bin/save_figures"
fi
if [ -z "$only" ] || [ "$only" = dialogs ]; then
  loadavg "the dialog memory figure"
  on_desktop bench/desktop/dialog_memory_figure.py --program "$exe"
fi
if [ -z "$only" ] || [ "$only" = rest ]; then
  loadavg "the memory at rest figure"
  rest_runs=()
  [ ${#runs[@]} -gt 0 ] && rest_runs=(--runs "${runs[1]}")
  on_desktop bench/desktop/rest_memory_figure.py --program "$exe" --floor "$bin/webkit_floor" \
    --board-page "$(dirname "$exe")/resources/main.html" --write-library "$bin/write_library" \
    "${rest_runs[@]}"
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
  "${bus[@]}" /usr/bin/python3 bench/desktop/wayland_shortcut_figure.py --program "$exe" \
    --fake-portal "$build/tests/desktop/fake_portal" "${runs[@]}"
fi
if [ -z "$only" ] || [ "$only" = desktops ]; then
  last=$(($(nproc) - 1))
  pin=(taskset -c "$((last - 1)),$last")
  # A private runtime folder and session bus with no service folders, as the
  # tests get (run-session-test.sh); sway refuses root, so it runs as nobody.
  in_session() {
    local as=() runtime
    if [ "$1" = --unprivileged ]; then
      shift
      [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    runtime=$("${as[@]}" mktemp -d)
    "${as[@]}" env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$runtime" \
      "${pin[@]}" "${bus[@]}" "$@" || true
    rm -rf "$runtime"
  }
  figure=(/usr/bin/python3 bench/desktop/desktop_shortcut_figure.py --program "$(realpath "$exe")"
          "${runs[@]}")
  loadavg "the Plasma figure"
  command -v kwin_wayland >/dev/null && in_session "${figure[@]}" --desktop plasma
  loadavg "the sway figure"
  command -v sway >/dev/null && in_session --unprivileged "${figure[@]}" --desktop sway
  loadavg "the X11 figure"
  "${pin[@]}" scripts/virtual-screen.sh "${bus[@]}" \
    sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$@"' sh "${figure[@]}" --desktop x11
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
  loadavg "the drag figure"
  on_screen bench/desktop/drag_figure.py --program "$exe" --floor "$bin/webkit_floor" \
    --drag-watch "$bin/drag_watch" --write-library "$bin/write_library" "${drag_rounds[@]}"
  loadavg "the drag layout figure in chromium (a page-level diagnostic, another engine)"
  node bench/pages/drag_layout_figure.mjs "${drag_rounds[@]}"
fi
