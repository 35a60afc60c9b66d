#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs each libFuzzer harness for a set time, starting from its committed
# corpus, and prints the executions per harness. New inputs go to a working
# corpus in the build tree; a crash stops the run with the input saved there.
# Usage: fuzz/run.sh BUILD_DIR SECONDS HARNESS...
set -euo pipefail
build=$1 seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)

summary=()
for harness in "$@"; do
  work="$build/fuzz-work/$harness"
  mkdir -p "$work/corpus" "$work/artifacts"
  log="$work/last.log"
  echo "== $harness: ${seconds} s"
  status=0
  "$build/fuzz/fuzz_$harness" "$work/corpus" "$source_dir/corpus/$harness" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$log" >&2
    echo "fuzz_$harness failed; the input is in $work/artifacts/" >&2
    exit "$status"
  fi
  summary+=("$(printf '%-10s %4s s %12s runs %10s runs/s' "$harness" "$seconds" "${runs:-?}" \
    "$(( ${runs:-0} / seconds ))")")
done
printf '%s\n' "${summary[@]}"
