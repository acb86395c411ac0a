#!/usr/bin/env bash
# Builds Korvane and runs every test twice: in a normal build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors here. The normal
# build is also packaged as a .deb and checked (scripts/check-package.sh), the engine,
# korvane-cli and their tests are cross-built for Windows and run under Wine
# (scripts/test-windows.sh), and the file readers are fuzzed for about a minute
# (scripts/fuzz-ci.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

echo "== Normal build"
"$root/scripts/build.sh" "$root/build" -DKORVANE_UI=ON -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON \
  -DKORVANE_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

echo "== Debian package"
"$root/scripts/check-package.sh" "$root/build"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DKORVANE_SANITIZE=ON -DKORVANE_UI=ON -DKORVANE_TESTS=ON \
  -DKORVANE_BENCH=OFF -DKORVANE_WERROR=ON
ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"

echo "== Windows: cross-built with mingw-w64, tests under Wine"
"$root/scripts/test-windows.sh" "$root/build-win"

echo "== Fuzzing the readers of files we did not write (a bounded run)"
"$root/scripts/fuzz-ci.sh"
