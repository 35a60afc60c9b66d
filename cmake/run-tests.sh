#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs a build folder's tests with ctest. On success it prints ctest's
# summary; on a failure, every failing test's output in full and the summary,
# without the lines of the tests that passed. The whole log stays in
# BUILD/Testing/run.log.
#   cmake/run-tests.sh BUILD JOBS [ctest options...]
set -uo pipefail
build=$1 jobs=$2
shift 2
log=$build/Testing/run.log
mkdir -p "$build/Testing"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" "$@") >"$log" 2>&1
status=$?
if [[ $status -eq 0 ]]; then
  passed=$(sed -n 's/^ *\([0-9]*% tests passed.*\)/\1/p' "$log")
  took=$(sed -n 's/.*Total Test time (real) = *//p' "$log")
  echo "$build: $passed, in $took"
else
  grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ *Start +[0-9]+: ' "$log"
fi
exit $status
