#!/usr/bin/env bash
# Compare of two directories of 10,000 files of 100 KB each (all equal but
# every hundredth, which differs in its last byte), timed as a whole
# process against `cmp` run over the same pairs by one `find -exec`, in the
# same run with a warm cache.
#
#   bench/compare_bench.sh BUILD-DIRECTORY [FILES] [KB]
#
# RUNS sets the number of timed runs (default 3).  The two directories
# (FILES x KB x 2) go below TMPDIR.
set -euo pipefail

build=${1:?usage: bench/compare_bench.sh BUILD-DIRECTORY [FILES] [KB]}
files=${2:-10000}
kb=${3:-100}
runs=${RUNS:-3}
bench="$build/bench/compare_bench"

if [ ! -x "$bench" ]; then
  cmake --build "$build" --target compare_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/keldar-compare-XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/A" "$dir/B"
head -c $((kb * 1024)) /dev/urandom >"$dir/seed"
python3 - "$dir" "$files" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
seed = open(os.path.join(d, "seed"), "rb").read()
for i in range(n):
    name = "file%05d.dat" % i
    data = seed[i % 251:] + seed[:i % 251]
    open(os.path.join(d, "A", name), "wb").write(data)
    if i % 100 == 7:
        data = data[:-1] + bytes([data[-1] ^ 0xFF])
    open(os.path.join(d, "B", name), "wb").write(data)
PY
echo "Trees: $files files of $kb KB each, twice   runs: $runs"

# Warm the cache; both must find the same differing pairs.
theirs=$(cd "$dir/A" && { find . -type f ! -exec cmp -s {} ../B/{} \; -print | wc -l; })
ours=$("$bench" "$dir/A" "$dir/B" --lines | grep -c "Byte mismatch" || true)
oks=$("$bench" "$dir/A" "$dir/B" --lines | grep -c "^Ok " || true)
echo "differing pairs: cmp $theirs, compare $ours (Ok: $oks)"
[ "$theirs" = "$ours" ] && [ $((ours + oks)) = "$files" ]

time_loop() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 100000))
}

c=$(cd "$dir/A" && time_loop find . -type f -exec cmp -s {} ../B/{} \;)
k=$(time_loop "$bench" "$dir/A" "$dir/B")
awk -v c="$c" -v k="$k" 'BEGIN {
  printf "%-28s %9.1f ms\n%-28s %9.1f ms\n", "find -exec cmp", c / 10, "compare_bench", k / 10
  if (c > 0) printf "ratio to cmp: %.2f (target: at most 1.50)\n", k / c }'
