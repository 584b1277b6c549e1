#!/usr/bin/env bash
# Packs a fuzz corpus folder into the archive kept beside its target, and
# unpacks it again. The archive holds the inputs as plain files at its top,
# in name order, with no owner or time, so that packing the same inputs
# again gives the same bytes (and git sees no change).
#
#   bash scripts/fuzz_corpus.sh pack FOLDER ARCHIVE     # FOLDER's files into ARCHIVE (.tar.xz)
#   bash scripts/fuzz_corpus.sh unpack ARCHIVE FOLDER   # FOLDER emptied, then filled
#   bash scripts/fuzz_corpus.sh count ARCHIVE           # the number of inputs it holds
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '7,9p' "$0" >&2
  exit 2
fi
case "$1" in
  pack)
    folder=$2
    archive=$3
    tmp="$archive.tmp"
    # An empty corpus is no archive.
    if [ -z "$(find "$folder" -maxdepth 1 -type f -print -quit)" ]; then
      rm -f "$archive"
      exit 0
    fi
    find "$folder" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort |
      tar -C "$folder" --format=gnu --owner=0 --group=0 --numeric-owner --mtime=@0 \
        --mode=a+rX,u+w,go-w --no-recursion --verbatim-files-from -T - -cf - |
      xz -9 -T1 >"$tmp"
    mv "$tmp" "$archive"
    ;;
  unpack)
    archive=$2
    folder=$3
    rm -rf "$folder"
    mkdir -p "$folder"
    [ -f "$archive" ] && tar -C "$folder" -xJf "$archive"
    exit 0
    ;;
  count)
    if [ -f "$2" ]; then tar -tJf "$2" | wc -l; else echo 0; fi
    ;;
  *)
    sed -n '7,9p' "$0" >&2
    exit 2
    ;;
esac
