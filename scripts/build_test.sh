#!/usr/bin/env bash
# Sets up and builds the test build: clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzz programs, in build-test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-test
# ccache keys on paths relative to the project, so that a fresh clone in
# another folder (CI) finds what an earlier build compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The precompiled headers are hashed by content; their time stamps, and those
# of the headers they were made from, are left out.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# The cache keys on the compiler's own list of included files (-MD) rather than
# on a second run of the preprocessor: a file the cache has not seen compiles
# about a third cheaper, and one it has is found as before.
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
# A build folder made by another compiler is made again.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Line tables are all the sanitizers' reports need (functions, files, lines,
# inlined frames); the objects come out half the size of full debug
# information's, so they link and cache lighter. WYNDRA_DEBUG_FLAGS=-g gives
# the full information back.
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWYNDRA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="${WYNDRA_DEBUG_FLAGS:--gline-tables-only}" >/dev/null
cmake --build "$build" -j "$(nproc)"
