#!/usr/bin/env bash
# Installs every Debian 12 package the program needs to build, run and be
# tested (desktop tests under Xvfb included). Safe to run again: installs
# only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  nlohmann-json3-dev libsimdjson-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libdbusmenu-glib-dev
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11 at-spi2-core
  desktop-file-utils fonts-noto-color-emoji python3 procps
)

# Parts of the program may list further packages, one a line.
here="$(cd "$(dirname "$0")" && pwd)"
for list in "$here"/install-deps-*.txt; do
  [ -e "$list" ] || continue
  while read -r package; do
    case "$package" in ''|'#'*) continue ;; esac
    packages+=("$package")
  done < "$list"
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
