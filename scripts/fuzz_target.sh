#!/usr/bin/env bash
# Fuzzes one target of a clang sanitizer build for a number of seconds.
#
#   bash scripts/fuzz_target.sh BUILD_DIR TARGET SECONDS [--keep]
#
# The run starts from the target's seeds, corpus and findings and writes what
# it finds new into BUILD_DIR/fuzz/TARGET/work; without --keep it starts
# from a fixed seed (WYNDRA_FUZZ_SEED, 1 by default). A crash, a sanitizer report,
# an input that runs past its time (a hang) or past the memory limit fails the
# run and is saved in BUILD_DIR/fuzz/TARGET/findings. With --keep the grown
# corpus is minimised against the seeds and kept in fuzz/TARGET/corpus when it
# is small enough (WYNDRA_CORPUS_CAP_KB, 1024 by default).
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: bash scripts/fuzz_target.sh BUILD_DIR TARGET SECONDS [--keep]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
name=$2
seconds=$3
keep=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
program="$build/bin/fuzz_$name"
folder="$root/fuzz/$name"
out="$build/fuzz/$name"
if [ ! -x "$program" ]; then
  echo "fuzz $name: $program is missing (the clang sanitizer build makes it)" >&2
  exit 2
fi

# The per-input limits: a size cap, a time (a hang is a finding) and memory.
# A target whose largest legitimate input runs longer under the sanitizers
# (a design the program allows at its full size) states its own time in
# fuzz/TARGET/TARGET.timeout; WYNDRA_FUZZ_TIMEOUT overrides both.
timeout=25
[ -f "$folder/$name.timeout" ] && timeout=$(tr -dc '0-9' <"$folder/$name.timeout")
timeout=${WYNDRA_FUZZ_TIMEOUT:-${timeout:-25}}
limits=(-max_len=1048576 -timeout="$timeout" -rss_limit_mb=2048
  -malloc_limit_mb=1024)
[ -f "$folder/$name.dict" ] && limits+=(-dict="$folder/$name.dict")
# A short run (the tests') starts from a fixed seed, so that it retraces the
# inputs earlier runs passed; a --keep run explores from a random one.
if [ "$keep" != "--keep" ]; then
  limits+=(-seed="${WYNDRA_FUZZ_SEED:-1}")
fi

rm -rf "$out/work" "$out/findings"
mkdir -p "$out/work" "$out/findings"
inputs=("$out/seeds")
for d in seeds corpus findings; do
  [ -d "$folder/$d" ] && inputs+=("$folder/$d")
done

# Leaks inside the libraries (tests/lsan.supp) are theirs, not the reader's.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"
log="$out/fuzz.log"
if ! "$program" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$out/findings/" "$out/work" "${inputs[@]}" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz $name: FAILED; the input is in $out/findings/:" \
    "add it to fuzz/$name/findings/ and mend the reader"
  exit 1
fi

# One line for the record: speed and corpus.
execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1 | sed 's/corp: //')
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
echo "fuzz $name: ${seconds} s, ${runs:-0} inputs, ${execs:-0} exec/s," \
  "corpus ${corpus:-0} (inputs/bytes), coverage ${coverage:-0} edges"

if [ "$keep" = "--keep" ]; then
  # Minimise seeds, old corpus and new inputs together; keep what the seeds
  # do not already cover.
  merged="$out/merged"
  rm -rf "$merged"
  mkdir -p "$merged"
  seed_names="$out/seed_names"
  : >"$seed_names"
  for d in "$out/seeds" "$folder/seeds" "$folder/findings"; do
    [ -d "$d" ] || continue
    for f in "$d"/*; do
      [ -f "$f" ] || continue
      cp "$f" "$merged/"
      basename "$f" >>"$seed_names"
    done
  done
  others=("$out/work")
  [ -d "$folder/corpus" ] && others+=("$folder/corpus")
  "$program" "${limits[@]}" -merge=1 "$merged" "${others[@]}" >"$out/merge.log" 2>&1
  grown="$out/grown"
  rm -rf "$grown"
  mkdir -p "$grown"
  for f in "$merged"/*; do
    grep -qxF "$(basename "$f")" "$seed_names" || cp "$f" "$grown/"
  done
  cap_kb=${WYNDRA_CORPUS_CAP_KB:-1024}
  size_kb=$(du -sk --apparent-size "$grown" | cut -f1)
  count=$(find "$grown" -type f | wc -l)
  if [ "$size_kb" -le "$cap_kb" ]; then
    rm -rf "$folder/corpus"
    mkdir -p "$folder/corpus"
    [ "$count" -gt 0 ] && cp "$grown"/* "$folder/corpus/"
    echo "fuzz $name: kept $count corpus inputs ($size_kb KiB) in fuzz/$name/corpus"
  else
    echo "fuzz $name: the grown corpus ($count inputs, $size_kb KiB) is over" \
      "${cap_kb} KiB; left in $grown, fuzz/$name/corpus unchanged"
  fi
fi
