#!/bin/sh
# Runs the page tests in Debian's chromium. Works from any directory. What
# they need is installed by scripts/install-deps.sh, never here: without it
# they exit 77 (skipped).
set -eu
cd "$(dirname "$0")"
missing=""
[ -x /usr/bin/chromium ] || missing="$missing chromium"
command -v node >/dev/null || missing="$missing node"
[ -d node_modules/playwright-core ] || missing="$missing node_modules/playwright-core"
if [ -n "$missing" ]; then
  echo "SKIPPED: the page tests need:$missing (scripts/install-deps.sh installs them)"
  exit 77
fi
exec node --test board.test.mjs colours.test.mjs dialogs.test.mjs shortcut-dialog.test.mjs find.test.mjs keyboard.test.mjs big-board.test.mjs board-frames.test.mjs drop-target.test.mjs icons.test.mjs
