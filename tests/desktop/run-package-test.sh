#!/usr/bin/env bash
# The package test (test_package.py) on its own virtual screen, or exit 77
# (skipped) naming what this machine lacks for it:
# run-package-test.sh <build folder> <vantarel executable> <source resources>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
missing=()
for tool in dpkg dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate \
    rsvg-convert readelf man Xvfb xauth xdpyinfo dbus-run-session xdotool import; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -f /usr/share/icons/hicolor/index.theme ] || missing+=("hicolor-icon-theme")
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
  missing+=("python3-gi with gir1.2-gtk-3.0")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the package test needs: ${missing[*]}" \
    "(apt install dpkg-dev lintian appstream desktop-file-utils librsvg2-bin man-db" \
    "python3-gi gir1.2-gtk-3.0)"
  exit 77
fi
export VANTAREL_BUILD_DIR="$1"
exec "$here/run-desktop-test.sh" "$2" "$3" test_package
