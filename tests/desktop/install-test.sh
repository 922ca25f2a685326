#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that everything a
# distribution expects is where it belongs.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vantarel"
test -f "$prefix/share/icons/hicolor/scalable/apps/org.vantarel.Vantarel.svg"
entry="$prefix/share/applications/org.vantarel.Vantarel.desktop"
test -f "$entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
# Every template, style sheet and shared script in the source tree is installed beside the others.
source_resources="$(dirname "$0")/../../resources"
for template in "$source_resources"/*.html "$source_resources"/*.css "$source_resources"/*.js; do
  [ -e "$template" ] || continue
  cmp "$template" "$prefix/share/vantarel/$(basename "$template")"
done
# The board page is put together from resources/board/ by the build.
cmp "$build/src/platform/gtk/resources/main.html" "$prefix/share/vantarel/main.html"
"$prefix/bin/vantarel" --version | grep -q '^vantarel '
echo "installed into $prefix: ok"
