#!/usr/bin/env bash
# Builds the clang sanitizer test build and fuzzes its targets for as long as
# asked, from each target's whole corpus (fuzz/<target>/corpus.tar.xz,
# unpacked into the build folder), then packs the minimised corpus back into
# fuzz/<target>/corpus.tar.xz and corpus_min.tar.xz where it is small enough.
#
#   bash scripts/fuzz.sh [--time SECONDS] [--jobs N] [--no-keep] [TARGET...]
#   bash scripts/fuzz.sh --minimise [TARGET...]
#
# SECONDS per target, 3600 by default; N targets at a time, 1 by default;
# every target when none is named (bash scripts/fuzz.sh --list names them).
# --no-keep leaves the archives as they are; --minimise fuzzes nothing and
# makes each corpus_min.tar.xz anew from the whole corpus (after the seeds or
# a reader changed).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=3600
jobs=1
mode=--keep
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --keep) mode=--keep; shift ;;
    --no-keep) mode=--full; shift ;;
    --minimise) mode=--minimise; seconds=0; shift ;;
    --list) targets=(--list); shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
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
  xargs -P "$jobs" -I{} bash scripts/fuzz_target.sh "$build" {} "$seconds" "$mode" || failed=1
exit $failed
