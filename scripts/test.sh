#!/usr/bin/env bash
# Builds Vantarel and runs every test: core tests, page tests in a real browser
# engine and, where the desktop backend is built, the desktop tests under Xvfb;
# then the core tests under sanitizers, and the fuzz targets for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${VANTAREL_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTAREL_TEST_HOOKS=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j 2 "$@"
# The core again under AddressSanitizer and UBSan, then each fuzz target for a bounded time.
bash scripts/sanitize.sh
bash scripts/fuzz.sh
