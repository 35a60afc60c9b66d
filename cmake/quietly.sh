#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Runs a command with its output kept in a log file, shown only when the
# command fails, so that a passing `make test` prints a few lines. With
# --progress the command is a build: a line now and then says how far it has
# come, as make's "[ 45%]" or Ninja's "[12/345]" in the log has it, and its
# time at the end.
#   cmake/quietly.sh [--progress] LOG COMMAND...
set -uo pipefail
source "$(dirname "$0")/progress.sh"
progress=""
if [[ ${1:-} == --progress ]]; then
  progress=1
  shift
fi
log=$1
shift
mkdir -p "$(dirname "$log")"

built() {
  local last
  last=$(grep -oE '^\[ *[0-9]+%\]|^\[[0-9]+/[0-9]+\]' "$log" | tail -n 1 | tr -d '[] %')
  [[ -n $last ]] || return 0
  if [[ $last == */* ]]; then
    last=$((${last%/*} * 100 / ${last#*/}))
  fi
  echo "$last% built"
}

start=$SECONDS
[[ -z $progress ]] || start_watching built
"$@" >"$log" 2>&1
status=$?
stop_watching
if [[ $status -ne 0 ]]; then
  cat "$log"
  echo "failed ($status): $*  (output above, also in $log)" >&2
elif [[ -n $progress ]]; then
  echo "  built in $(duration $((SECONDS - start)))"
fi
exit $status
