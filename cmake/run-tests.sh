#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs a build folder's tests with ctest. It says first which build and how
# many tests, then now and then how many are done; on success it prints
# ctest's summary; on a failure, every failing test's output in full and the
# summary, without the lines of the tests that passed. The whole log stays in
# BUILD/Testing/run.log.
#   cmake/run-tests.sh BUILD JOBS [ctest options...]
set -uo pipefail
source "$(dirname "$0")/progress.sh"
build=$1 jobs=$2
shift 2
log=$build/Testing/run.log
mkdir -p "$build/Testing"

# What the build is, from its cache: "Qt 5", "Qt 6, Windows under Wine",
# "Qt 5, address,undefined sanitizers".
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null; }
kind=""
[[ -z $(cached TEXTDES_QT_MAJOR) ]] || kind="Qt $(cached TEXTDES_QT_MAJOR)"
[[ $(cached CMAKE_SYSTEM_NAME) != Windows ]] || kind+="${kind:+, }Windows under Wine"
[[ -z $(cached TEXTDES_SANITIZE) ]] || kind+="${kind:+, }$(cached TEXTDES_SANITIZE) sanitizers"
total=$(cd "$build" && ctest -N "$@" 2>/dev/null | sed -n 's/^Total Tests: *//p')
echo "Testing in ${build%/}/${kind:+ ($kind)}: ${total:-the} tests, $jobs at a time"

# "N of M tests done", with the failures so far and, near the end, the tests
# still running, which a slow last test would otherwise leave unsaid.
done_so_far() {
  local finished failed running
  finished=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#' "$log")
  ((finished > 0 && total > 0)) || return 0
  failed=$(grep -E '^ *[0-9]+/[0-9]+ Test +#.*\*\*\*' "$log" | grep -vc '\*\*\*Skipped')
  local text="$finished of $total tests done"
  ((failed == 0)) || text+=", $failed failed"
  if ((finished * 10 >= total * 9)); then
    running=$(comm -23 <(sed -n 's/^ *Start \+\([0-9]\+\): \([^ ]*\).*/\1 \2/p' "$log" | sort) \
      <(sed -n 's/^ *[0-9]*\/[0-9]* Test \+#\([0-9]\+\): \([^ ]*\).*/\1 \2/p' "$log" | sort) |
      cut -d' ' -f2 | head -n 2 | cut -c 1-60 | paste -sd, - | sed 's/,/, /g')
    [[ -z $running ]] || text+="; running $running"
  fi
  echo "$text"
}

start_watching done_so_far
(cd "$build" && ctest --output-on-failure --parallel "$jobs" "$@") >"$log" 2>&1
status=$?
stop_watching
if [[ $status -eq 0 ]]; then
  passed=$(sed -n 's/^ *\([0-9]*% tests passed.*\)/\1/p' "$log")
  took=$(sed -n 's/.*Total Test time (real) = *//p' "$log")
  echo "$build: $passed, in $took"
else
  grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ *Start +[0-9]+: ' "$log"
fi
exit $status
