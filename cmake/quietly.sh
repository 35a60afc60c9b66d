#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs a command with its output kept in a log file, shown only when the
# command fails, so that a passing `make test` prints a few lines.
#   cmake/quietly.sh LOG COMMAND...
set -uo pipefail
log=$1
shift
mkdir -p "$(dirname "$log")"
"$@" >"$log" 2>&1
status=$?
if [[ $status -ne 0 ]]; then
  cat "$log"
  echo "failed ($status): $*  (output above, also in $log)" >&2
fi
exit $status
