#!/usr/bin/env bash
# The viewer, its search and File Find against the system's tools, on files
# made here:
#   - opening a sparse 2 GiB file in the viewer and jumping to its end;
#   - searching a 1 GiB text file for a text it does not hold, against
#     `grep -c -F` and (case ignored) `grep -c -F -i`, warm cache;
#   - File Find by name over a tree of 200,000 files against `find -name`,
#     with a mask that matches 1 % and one that matches 10 % of the files.
#
#   bench/inspect_bench.sh BUILD-DIRECTORY [WORK-DIRECTORY]
set -euo pipefail

build=${1:?usage: bench/inspect_bench.sh BUILD-DIRECTORY [WORK-DIRECTORY]}
bench="$build/bench/inspect_bench"
[ -x "$bench" ] || cmake --build "$build" --target inspect_bench >/dev/null
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/keldar-inspect-bench-XXXXXX")}
mkdir -p "$work"
runs=${RUNS:-5}

best() {  # best wall time in ms of RUNS runs of a command
  local best=999999 start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
    ms=$(((end - start) / 1000000)); [ "$ms" -lt "$best" ] && best=$ms
  done
  echo "$best"
}

echo "== viewer: sparse 2 GiB file"
truncate -s 2G "$work/sparse.dat"
"$bench" open "$work/sparse.dat"

echo "== search: 1 GiB text"
if [ ! -f "$work/big.txt" ]; then
  python3 - "$work/big.txt" <<'PY'
import random, sys
random.seed(1)
words = ['alpha', 'beta', 'gamma', 'delta', 'file', 'viewer', 'search', 'text', 'line', 'panel', 'drive', 'copy']
with open(sys.argv[1], 'w') as f:
    n = 0
    while n < (1 << 30):
        s = ' '.join(random.choice(words) for _ in range(12)) + '\n'
        f.write(s)
        n += len(s)
PY
fi
cat "$work/big.txt" >/dev/null
echo "grep -c -F      $(best grep -c -F zebraquux "$work/big.txt") ms"
echo "keldar search   $(best "$bench" search "$work/big.txt" zebraquux) ms"
echo "grep -c -F -i   $(best grep -c -F -i zebraquux "$work/big.txt") ms"
echo "keldar search -i $(best "$bench" search "$work/big.txt" zebraquux -i) ms"

echo "== File Find: 200,000 files"
if [ ! -d "$work/tree/d199" ]; then
  python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(200):
    os.makedirs(f'{root}/d{d}/s{d % 7}', exist_ok=True)
    for f in range(1000):
        sub = f'{root}/d{d}' if f % 2 else f'{root}/d{d}/s{d % 7}'
        open(f'{sub}/file{f:04d}.{"txt" if f % 10 == 0 else "dat"}', 'w').close()
PY
fi
find "$work/tree" >/dev/null
echo "find -name 'file000*'   $(best find "$work/tree" -name 'file000*') ms"
echo "keldar find FILE000*    $(best "$bench" find "$work/tree" 'FILE000*') ms"
echo "find -name '*.txt'      $(best find "$work/tree" -name '*.txt') ms"
echo "keldar find *.TXT       $(best "$bench" find "$work/tree" '*.TXT') ms"
