#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for SECONDS (default 300):
#   fuzz.sh [SECONDS] [fuzz_TARGET...]
# Each target starts from its seeds in fuzz/corpus/<target>; what it learns goes to
# build-fuzz/corpus/<target>, and an input that breaks it to build-fuzz/artifacts/. Fails
# when any target finds a crash, a leak, a hang or a broken property.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

for tool in clang clang++; do
  command -v "$tool" >/dev/null ||
    { echo "fuzz: $tool is missing (apt-get install clang libfuzzer-14-dev)" >&2; exit 2; }
done

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

CC=clang CXX=clang++ BUILD_TARGETS="${targets[*]}" "$root/scripts/build.sh" "$build" \
  -DKORVANE_FUZZ=ON -DKORVANE_UI=OFF -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
failed=()
summary=()
for target in "${targets[@]}"; do
  echo "== $target: $seconds s"
  mkdir -p "$build/corpus/$target"
  log="$build/artifacts/$target.log"
  # -timeout: one input that takes this long is a hang, and counts as a finding.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" \
      "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary+=("$target: ${runs:-?} runs, ${speed:-?} exec/s")
  else
    tail -n 60 "$log" >&2
    failed+=("$target")
    summary+=("$target: FAILED (log: $log)")
  fi
done

printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}; the inputs are in $build/artifacts/" >&2
  exit 1
fi
