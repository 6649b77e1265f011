#!/usr/bin/env bash
# The archive listing of a ZIP of 100,000 members (stored, as unzip accepts
# it), timed as a whole process against `unzip -l` of the same archive in
# the same run, with a warm cache.
#
#   bench/archive_list_bench.sh BUILD-DIRECTORY [MEMBERS]
#
# Uses hyperfine when it is installed, otherwise a repeat loop; RUNS sets
# the number of timed runs (default 10).  unzip is needed for the
# comparison only (Debian package unzip).
set -euo pipefail

build=${1:?usage: bench/archive_list_bench.sh BUILD-DIRECTORY [MEMBERS]}
members=${2:-100000}
runs=${RUNS:-10}
bench="$build/bench/archive_list_bench"

if [ ! -x "$bench" ]; then
  cmake --build "$build" --target archive_list_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
fi
if ! command -v unzip >/dev/null 2>&1; then
  echo "archive_list_bench.sh: unzip is missing (apt-get install -y unzip)" >&2
  exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/keldar-archive-XXXXXX")
trap 'rm -rf "$dir"' EXIT
zip="$dir/members.zip"
"$bench" --make "$zip" "$members"
unzip -tq "$zip" >/dev/null
echo "Archive: $members members, $(stat -c %s "$zip") bytes   runs: $runs"

# Warm the cache; check that both see every member.
theirs=$(unzip -l "$zip" | tail -1 | awk '{ print $2 }')
ours=$("$bench" "$zip" --rows | tail -1 | awk '{ print $2 }')
echo "members: unzip -l $theirs, archive listing $ours"
[ "$theirs" = "$members" ] && [ "$ours" = "$members" ]

time_loop() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 100000))
}

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine --warmup 2 --runs "$runs" -N "unzip -l $zip" "$bench $zip"
else
  u=$(time_loop unzip -l "$zip")
  a=$(time_loop "$bench" "$zip")
  awk -v u="$u" -v a="$a" 'BEGIN {
    printf "%-24s %8.1f ms\n%-24s %8.1f ms\n", "unzip -l", u / 10, "archive_list_bench", a / 10
    if (u > 0) printf "ratio to unzip -l: %.2f (target: at most 1.50)\n", a / u }'
fi
