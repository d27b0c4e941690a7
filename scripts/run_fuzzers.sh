#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time each: first its kept
# regression inputs (fuzz/regressions/<target>/, each must pass), then the
# fuzzer itself from the seeds (fuzz/seeds/<target>/) and the corpus it grew
# before (<build>/corpus/<target>/). The targets work in a temporary
# directory of their own, so every path given them is absolute. A crash leaves its input in
# <build>/crashes/ and fails the run.
#   scripts/run_fuzzers.sh <fuzz build dir> <seconds per target>
set -euo pipefail
build=$(cd "${1:?fuzz build directory}" && pwd)
seconds=${2:?seconds per target}
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0
mkdir -p "$build/crashes"
for binary in "$build"/*_fuzz; do
  [ -x "$binary" ] || continue
  name=$(basename "$binary" _fuzz)
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  regressions="$root/fuzz/regressions/$name"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$binary" -runs=0 "$regressions"/* > "$build/$name.regressions.log" 2>&1; then
      echo "FAILED: $name on a kept regression input (see $build/$name.regressions.log)"
      failed=1
      continue
    fi
  fi
  seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds+=("$root/fuzz/seeds/$name")
  if "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$name-" "$corpus" "${seeds[@]}" > "$build/$name.log" 2>&1; then
    echo "$name: clean for ${seconds}s ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/$name.log" | awk '{print $2}') runs)"
  else
    echo "FAILED: $name (see $build/$name.log and $build/crashes/)"
    failed=1
  fi
done
exit $failed
