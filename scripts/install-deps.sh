#!/usr/bin/env bash
# Installs everything Vantarel needs to build, run and test on Debian 12.
# Idempotent: packages already present are not fetched again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build and core tests
  build-essential cmake pkg-config git procps nlohmann-json3-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # sanitizer and fuzzing builds of the core: clang with libFuzzer and its runtimes
  clang libclang-rt-14-dev llvm-14
  # desktop backend
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libx11-dev
  desktop-file-utils fonts-noto-color-emoji
  # what launching links needs beyond GIO: the last-resort opener
  xdg-utils
  # desktop tests and the screenshot of the run command
  xvfb xauth xdotool x11-utils dbus dbus-x11 at-spi2-core imagemagick python3
  # real desktop hosts the tests run beside: a Wayland compositor, a panel with a
  # tray, a window manager
  weston xfce4-panel openbox
  # a terminal, and the login shells the terminal glue is tried with
  xterm zsh fish tcsh
  # page tests
  chromium
  # figures: the shortcut sent and the first drawing seen through the X server
  libxtst-dev libxdamage-dev
  # the Debian package and its checks
  dpkg-dev lintian appstream librsvg2-bin man-db hicolor-icon-theme
  python3-gi gir1.2-gtk-3.0
)
# Node.js may come from another packaging that bundles npm; only ask apt when absent.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
for list in scripts/install-deps-*.txt; do
  [ -f "$list" ] || continue
  while read -r name; do
    [ -n "$name" ] && [ "${name#\#}" = "$name" ] && packages+=("$name")
  done < "$list"
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The page tests' browser driver (tests/pages/package-lock.json).
if [ ! -d tests/pages/node_modules/playwright-core ]; then
  (cd tests/pages && npm ci --no-audit --no-fund)
fi
