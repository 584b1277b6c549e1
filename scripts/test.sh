#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test,
# with a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build_test.sh
build=build-test
tests=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1200x24" "${tests[@]}"
else
  "${tests[@]}"
fi
