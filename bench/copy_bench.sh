#!/bin/sh
# Builds and runs the copy and move benchmark against the libraries of a
# build directory.  Usage: bench/copy_bench.sh BUILD_DIR SCRATCH_DIR [BIG_MB] [SMALL_FILES] [ROUNDS]
# The scratch directory must lie on the file system to be measured.
set -e
build=${1:?build directory}
scratch=${2:?scratch directory}
src=$(cd "$(dirname "$0")/.." && pwd)
out="$build/copy_bench"
libs=$(find "$build/src" -name 'lib*.a' | sort)
c++ -std=c++20 -O2 -I"$src/src" "$src/bench/copy_bench.cpp" -o "$out" \
  -Wl,--start-group $libs -Wl,--end-group \
  $(pkg-config --libs ncursesw) -lsqlite3 -lcrypt -pthread
"$out" "$scratch" "${3:-1024}" "${4:-20000}" "${5:-5}"
