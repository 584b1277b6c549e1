#!/usr/bin/env bash
# Builds the clang sanitizer test build and fuzzes its targets for as long as
# asked, then keeps each grown corpus in fuzz/<target>/corpus where it is
# small enough.
#
#   bash scripts/fuzz.sh [--time SECONDS] [--jobs N] [--no-keep] [TARGET...]
#
# SECONDS per target, 3600 by default; N targets at a time, 1 by default;
# every target when none is named (bash scripts/fuzz.sh --list names them).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=3600
jobs=1
keep=--keep
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-keep) keep=""; shift ;;
    --list) targets=(--list); shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

bash scripts/build_test.sh
build=build-test
if [ "${targets[*]:-}" = "--list" ]; then
  exec "$build/bin/wyndra_fuzz_replay" --list
fi
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < <("$build/bin/wyndra_fuzz_replay" --list)

failed=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash scripts/fuzz_target.sh "$build" {} "$seconds" $keep || failed=1
exit $failed
