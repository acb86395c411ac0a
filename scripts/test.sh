#!/usr/bin/env bash
# Builds Korvane and runs every test twice: in a normal build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

echo "== Normal build"
"$root/scripts/build.sh" "$root/build" -DKORVANE_UI=ON -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DKORVANE_SANITIZE=ON -DKORVANE_UI=ON -DKORVANE_TESTS=ON -DKORVANE_BENCH=OFF
ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"
