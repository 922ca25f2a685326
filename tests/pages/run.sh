#!/bin/sh
# Runs the page tests in Debian's chromium. Works from any directory.
set -eu
cd "$(dirname "$0")"
if [ ! -x /usr/bin/chromium ]; then
  echo "installing chromium (Debian package)" >&2
  if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq chromium >/dev/null
fi
if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund
fi
exec node --test board.test.mjs colours.test.mjs dialogs.test.mjs shortcut-dialog.test.mjs find.test.mjs keyboard.test.mjs big-board.test.mjs
