#!/usr/bin/env bash
# The bounded fuzz run for the test command: builds the fuzz targets in build-fuzz and
# runs each for 10 seconds (about a minute in all). Fails when any target finds something.
set -euo pipefail
exec "$(cd "$(dirname "$0")" && pwd)/fuzz.sh" "${FUZZ_SECONDS:-10}"
