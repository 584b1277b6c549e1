#!/usr/bin/env bash
# Fuzzes one target of a clang sanitizer build for a number of seconds.
#
#   bash scripts/fuzz_target.sh BUILD_DIR TARGET SECONDS [--full | --keep]
#   bash scripts/fuzz_target.sh BUILD_DIR TARGET 0 --minimise
#
# A target keeps two corpus archives beside it (scripts/fuzz_corpus.sh): the
# whole grown corpus, fuzz/TARGET/corpus.tar.xz, and the small one the tests
# start from, fuzz/TARGET/corpus_min.tar.xz: the inputs of the grown corpus
# that reach code the seeds and findings do not (libFuzzer's merge on edges
# alone; the whole corpus also keeps inputs that run an edge more often).
#
# The short run (the tests', no option) starts from the seeds, findings and
# the small corpus; --full and --keep start from the whole corpus. Runs
# without --keep start from a fixed seed (WYNDRA_FUZZ_SEED, 1 by default).
# What the run finds new goes into BUILD_DIR/fuzz/TARGET/work. A crash, a
# sanitizer report, an input that runs past its time (a hang) or past the
# memory limit fails the run and is saved in BUILD_DIR/fuzz/TARGET/findings.
# With --keep the whole corpus and the new inputs are minimised against the
# seeds and packed back into corpus.tar.xz when they come to at most
# WYNDRA_CORPUS_CAP_KB (1024 by default), and the small corpus made anew. --minimise fuzzes nothing: it makes
# the small corpus anew from the whole one (after the seeds or the reader
# changed).
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: bash scripts/fuzz_target.sh BUILD_DIR TARGET SECONDS [--full | --keep | --minimise]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
name=$2
seconds=$3
mode=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
program="$build/bin/fuzz_$name"
# The fuzz program holds every target; this one is fuzzed, and so are the
# processes it starts for a merge.
export WYNDRA_FUZZ_TARGET="$name"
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
if [ "$mode" != "--keep" ]; then
  limits+=(-seed="${WYNDRA_FUZZ_SEED:-1}")
fi

full_archive="$folder/corpus.tar.xz"
min_archive="$folder/corpus_min.tar.xz"
corpus="$out/corpus"
case "$mode" in
  --full | --keep | --minimise) archive=$full_archive ;;
  *) archive=$min_archive ;;
esac
bash "$root/scripts/fuzz_corpus.sh" unpack "$archive" "$corpus"
rm -rf "$out/work" "$out/findings"
mkdir -p "$out/work" "$out/findings"
seed_folders=("$out/seeds")
for d in seeds findings; do
  [ -d "$folder/$d" ] && seed_folders+=("$folder/$d")
done

# Leaks inside the libraries (tests/lsan.supp) are theirs, not the reader's.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"

# Minimises the inputs of the folders named against the seeds and findings:
# leaves in $out/grown those that cover something the seeds do not. With
# --edges a new edge counts, as the small corpus takes it; otherwise a new
# hit count of an edge does too, as the whole corpus takes it.
minimise() {
  local coverage=()
  if [ "$1" = "--edges" ]; then
    coverage=(-use_counters=0)
    shift
  fi
  local merged="$out/merged"
  local seed_names="$out/seed_names"
  rm -rf "$merged" "$out/grown"
  mkdir -p "$merged" "$out/grown"
  : >"$seed_names"
  for d in "${seed_folders[@]}"; do
    for f in "$d"/*; do
      [ -f "$f" ] || continue
      cp "$f" "$merged/"
      basename "$f" >>"$seed_names"
    done
  done
  "$program" "${limits[@]}" "${coverage[@]}" -merge=1 "$merged" "$@" >"$out/merge.log" 2>&1 || {
    tail -n 30 "$out/merge.log"
    echo "fuzz $name: the merge failed (log in $out/merge.log)"
    exit 1
  }
  for f in "$merged"/*; do
    [ -f "$f" ] || continue
    grep -qxF "$(basename "$f")" "$seed_names" || cp "$f" "$out/grown/"
  done
}

if [ "$mode" = "--minimise" ]; then
  minimise --edges "$corpus"
  bash "$root/scripts/fuzz_corpus.sh" pack "$out/grown" "$min_archive"
  echo "fuzz $name: $(find "$corpus" -type f | wc -l) corpus inputs," \
    "$(find "$out/grown" -type f | wc -l) of them kept in fuzz/$name/corpus_min.tar.xz"
  exit 0
fi

log="$out/fuzz.log"
if ! "$program" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$out/findings/" "$out/work" "${seed_folders[@]}" "$corpus" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz $name: FAILED; the input is in $out/findings/:" \
    "add it to fuzz/$name/findings/ and mend the reader"
  exit 1
fi

# One line for the record: speed and corpus.
execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
size=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1 | sed 's/corp: //')
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
echo "fuzz $name: ${seconds} s, ${runs:-0} inputs, ${execs:-0} exec/s," \
  "corpus ${size:-0} (inputs/bytes), coverage ${coverage:-0} edges"

if [ "$mode" = "--keep" ]; then
  # The old corpus and the new inputs minimised together; what the seeds do
  # not already cover is kept, whole and as the tests' small corpus.
  minimise "$out/work" "$corpus"
  grown="$out/grown"
  cap_kb=${WYNDRA_CORPUS_CAP_KB:-1024}
  size_kb=$(du -sk --apparent-size "$grown" | cut -f1)
  count=$(find "$grown" -type f | wc -l)
  if [ "$size_kb" -le "$cap_kb" ]; then
    bash "$root/scripts/fuzz_corpus.sh" pack "$grown" "$full_archive"
    rm -rf "$out/whole"
    mv "$grown" "$out/whole"
    minimise --edges "$out/whole"
    bash "$root/scripts/fuzz_corpus.sh" pack "$out/grown" "$min_archive"
    echo "fuzz $name: kept $count corpus inputs ($size_kb KiB) in fuzz/$name/corpus.tar.xz," \
      "$(find "$out/grown" -type f | wc -l) of them in corpus_min.tar.xz"
  else
    echo "fuzz $name: the grown corpus ($count inputs, $size_kb KiB) is over" \
      "${cap_kb} KiB; left in $grown, fuzz/$name/corpus.tar.xz unchanged"
  fi
fi
