#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60) under AddressSanitizer and
# UndefinedBehaviorSanitizer, at most FUZZ_JOBS (default 6) at a time, each
# from its seeds in fuzz/corpus/<reader>/ plus what earlier runs found
# (kept in the build directory, never in the committed seeds).  Fails when
# a target crashes, leaks, times out or breaks one of its checks; the input
# that did it is left in <build>/fuzz/artifacts/<reader>/.
#   fuzz/run.sh [SECONDS] [BUILD_DIR]     (make fuzz builds the targets)
set -u
seconds=${1:-60}
build=${2:-build-fuzz}
jobs=${FUZZ_JOBS:-6}
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
bin="$build/fuzz"
[ -d "$bin" ] || { echo "no fuzz targets in $bin: run make fuzz first" >&2; exit 2; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local target=$1 reader=${1#fuzz_}
  local work="$bin/work/$reader" art="$bin/artifacts/$reader/" log="$bin/logs/$reader.log"
  mkdir -p "$work" "$art" "$(dirname "$log")"
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$art" "$work" "$here/corpus/$reader" >"$log" 2>&1
  local rc=$?
  local execs cov
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [ "$rc" -eq 0 ]; then
    echo "ok   $reader: ${execs:-?} runs, ${cov:-cov: ?}, ${seconds}s"
  else
    echo "FAIL $reader (exit $rc): see $log and $art"
    grep -m 5 -E 'ERROR:|runtime error|check failed' "$log" | sed 's/^/     /'
  fi
  return "$rc"
}

failed=0
pids=()
names=()
for exe in "$bin"/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$(basename "$exe")" &
  pids+=("$!")
  names+=("$(basename "$exe")")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
done
[ "${#pids[@]}" -gt 0 ] || { echo "no fuzz targets in $bin" >&2; exit 2; }
exit "$failed"
