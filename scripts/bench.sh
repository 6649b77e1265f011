#!/usr/bin/env bash
# Reading and sorting a directory of 99,999 files into the file list, timed
# as a whole process against `ls -U -1` (unsorted) and `ls -1` (sorted) on
# the same directory, with a warm cache.  Then the file list's own micro
# benchmarks.
#
#   scripts/bench.sh BUILD-DIRECTORY [FILES]
#
# Uses hyperfine when it is installed, otherwise a repeat loop.  RUNS sets
# the number of timed runs of each command (default 10).
set -euo pipefail

build=${1:?usage: scripts/bench.sh BUILD-DIRECTORY [FILES]}
files=${2:-99999}
runs=${RUNS:-10}
here=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -x "$build/bench/read_directory_bench" ]; then
  cmake --build "$build" --target read_directory_bench file_list_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null || true
fi
bench="$build/bench/read_directory_bench"
if [ ! -x "$bench" ]; then
  echo "bench.sh: $bench is missing: the benchmarks are built when Google Benchmark" >&2
  echo "          (Debian package libbenchmark-dev) is installed; re-run cmake after installing it." >&2
  exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/keldar-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT

echo "Creating $files files in $dir ..."
# Names of mixed length and case, created out of order.
(cd "$dir" && seq 1 "$files" | awk '{ printf "%s%07d.%s\n", ($1 % 3 ? "file_" : "Data-"), ($1 * 7919) % 10000019, ($1 % 5 ? "txt" : "dat") }' | xargs touch)
count=$(ls -U -1 "$dir" | wc -l)
echo "Files: $count   locale: ${LC_ALL:-${LC_COLLATE:-${LANG:-C}}}   runs: $runs"

# Warm the cache (and check that the program reads the whole directory).
ls -U -1 "$dir" >/dev/null
ls -1 "$dir" >/dev/null
"$bench" "$dir" --report

# Milliseconds per run of a command, as a whole process.
time_loop() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000000))
}

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine --warmup 2 --runs "$runs" -N \
    "ls -U -1 $dir" "ls -1 $dir" "ls -l $dir" "$bench $dir"
else
  unsorted=$(time_loop ls -U -1 "$dir")
  sorted=$(time_loop ls -1 "$dir")
  sorted_c=$(LC_ALL=C time_loop ls -1 "$dir")
  # ls -l looks at every entry as the file list must (status and extended
  # attributes); shown for comparison.
  long=$(time_loop ls -l "$dir")
  ours=$(time_loop "$bench" "$dir")
  printf '%-28s %6s ms\n' "ls -U -1" "$unsorted" "ls -1" "$sorted" "ls -1 (LC_ALL=C)" "$sorted_c" \
    "ls -l" "$long" "read_directory_bench" "$ours"
  awk -v a="$ours" -v b="$sorted" 'BEGIN { if (b > 0) printf "ratio to ls -1: %.2f (target: at most 1.50)\n", a / b }'
fi

if [ -x "$build/bench/file_list_bench" ]; then
  "$build/bench/file_list_bench" --benchmark_min_time=0.2
fi
