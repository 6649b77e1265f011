#!/bin/sh
# Start to the first full screen of the file panel in a directory of 99,990
# files, against `ls -1` of the same directory (warm cache, pairs
# alternated).  Run under `taskset -c 0,1` for 2 cores.
#   bench/startup_list.sh BUILD_DIR [FILES] [RUNS]
set -e
build=${1:?build directory}
files=${2:-99990}
runs=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/keldar-startup-XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The names of scripts/bench.sh: mixed length and case, created out of order.
(cd "$dir" && seq 1 "$files" | awk '{ printf "%s%07d.%s\n", ($1 % 3 ? "file_" : "Data-"), ($1 * 7919) % 10000019, ($1 % 5 ? "txt" : "dat") }' | xargs touch)
echo "Files: $(ls -U -1 "$dir" | wc -l)   CPUs: $(nproc)   runs: $runs"
PYTHONDONTWRITEBYTECODE=1 python3 "$here/startup_list.py" "$build/keldar" "$dir" "$runs"
