#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang, AddressSanitizer and UBSan
# (core and fake platform included) and runs each for a bounded time on a copy
# of its checked-in seed corpus. Any crash, leak, sanitizer finding or broken
# invariant fails the run; the input that did it is kept in the work folder.
#   FUZZ_SECONDS  time per target (default 20)
#   FUZZ_TARGETS  targets to run (default: all five)
#   VANTAREL_FUZZ_DIR  build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
targets=${FUZZ_TARGETS:-"library_reader backup_reader bookmark_reader board_messages dialog_messages drop_data icon_urls"}
build=${VANTAREL_FUZZ_DIR:-build-fuzz}

start=$SECONDS
CC=${FUZZ_CC:-clang} CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$build" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVANTAREL_PLATFORM=fake -DVANTAREL_BUILD_TESTS=OFF \
  -DVANTAREL_BUILD_BENCH=OFF -DVANTAREL_FUZZ=ON >/dev/null
cmake --build "$build" -j 2 --target $(printf 'fuzz_%s ' $targets)
echo "fuzz: built in $((SECONDS - start)) s"

# clang's runtimes symbolize through llvm-symbolizer; it may not be on PATH.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && ! command -v llvm-symbolizer >/dev/null; then
  for candidate in /usr/lib/llvm-*/bin/llvm-symbolizer; do
    [ -x "$candidate" ] && export ASAN_SYMBOLIZER_PATH=$candidate
  done
fi
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}

# The corpus grows while fuzzing: work on a copy so the checked-in seeds stay as written.
work=$(mktemp -d "${TMPDIR:-/tmp}/vantarel-fuzz.XXXXXX")
failed=()
for target in $targets; do
  seeds=fuzz/corpus/$target
  corpus=$work/$target/corpus
  artifacts=$work/$target/
  mkdir -p "$corpus"
  cp -R "$seeds/." "$corpus/"
  echo "fuzz: $target for ${seconds} s on a copy of $seeds ($(ls "$seeds" | wc -l) seeds)"
  t0=$SECONDS
  case $target in
    library_reader | backup_reader) dict=fuzz/library.dict ;;
    icon_urls) dict=fuzz/icon_urls.dict ;;
    bookmark_reader) dict=fuzz/bookmarks.dict ;;
    *) dict=fuzz/messages.dict ;;
  esac
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -dict="$dict" -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" \
      >"$work/$target/log" 2>&1; then
    runs=$(awk '/^stat::number_of_executed_units:/ {print $2}' "$work/$target/log")
    rss=$(awk '/^stat::peak_rss_mb:/ {print $2}' "$work/$target/log")
    echo "fuzz: $target passed: $runs runs in $((SECONDS - t0)) s, peak RSS $rss MB," \
      "corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz: $target FAILED after $((SECONDS - t0)) s; last lines of its log:"
    tail -n 60 "$work/$target/log"
    for input in "$artifacts"crash-* "$artifacts"leak-* "$artifacts"timeout-* "$artifacts"oom-*; do
      [ -e "$input" ] || continue
      echo "fuzz: failing input kept: $input"
      echo "fuzz: reproduce with: $build/fuzz/fuzz_$target $input"
    done
    failed+=("$target")
  fi
done

echo "fuzz: total $((SECONDS - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs and logs in $work)"
  exit 1
fi
rm -rf "$work"
echo "fuzz: ${targets// /, } passed"
