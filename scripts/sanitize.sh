#!/usr/bin/env bash
# Builds the core tests (fake platform) with AddressSanitizer, LeakSanitizer and
# UBSan in their own build folder and runs them: any finding fails the run.
# Arguments are passed to the test binary (e.g. --gtest_filter=Store*).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VANTAREL_SANITIZE_DIR:-build-sanitize}
start=$SECONDS
# -O1 with line tables: the usual sanitizer build, and quicker to compile than -O2 -g.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVANTAREL_PLATFORM=fake \
  -DVANTAREL_BUILD_BENCH=OFF -DVANTAREL_SANITIZE=ON >/dev/null
cmake --build "$build" -j 2 --target vantarel_core_tests
built=$SECONDS

# halt_on_error with -fno-sanitize-recover makes the first finding end the run
# with a failing exit code; leaks are reported when the binary exits.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
"$build/tests/vantarel_core_tests" --gtest_brief=1 "$@"

echo "sanitize: core tests clean under address,undefined,leak" \
  "(build $((built - start)) s, run $((SECONDS - built)) s)"
