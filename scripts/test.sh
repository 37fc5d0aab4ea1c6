#!/usr/bin/env bash
# Builds the project and runs every test.
#   scripts/test.sh                       normal build in build/
#   scripts/test.sh --sanitize address,undefined
#                                         the same tests under AddressSanitizer
#                                         and UndefinedBehaviorSanitizer
#   scripts/test.sh --sanitize thread     the concurrency tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=""
if [ "${1:-}" = "--sanitize" ]; then sanitize="${2:?which sanitizer}"; fi

scripts/deps.sh

jobs=$(nproc)
if [ -z "$sanitize" ]; then
  dir=build
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
else
  dir="build-${sanitize//,/-}"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQNL_SANITIZE="$sanitize" \
        -DQNL_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs"

labels=()
case "$sanitize" in
  thread) labels=(-L concurrency) ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "${labels[@]}"
