# SPDX-License-Identifier: MIT
#
# Sourced by the quiet scripts (quietly.sh, run-tests.sh, install-deps.sh):
# while a long step writes only to its log, a line now and then says how far
# it has come, so that a silent minute never looks like a hang. Plain lines,
# the same on a terminal and in a CI log.
#   start_watching PROBE   (PROBE: a function that prints how far it is)
#   ... the step ...
#   stop_watching

# "45 s", "2 min 05 s".
duration() {
  local seconds=$1
  if ((seconds < 60)); then
    printf '%d s' "$seconds"
  else
    printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
  fi
}

# Until stopped, or until the script that started it ends: a line each 30
# seconds, so that a step shorter than that adds none.
watch_progress() {
  local probe=$1 start=$SECONDS last=$SECONDS state
  while kill -0 $$ 2>/dev/null; do
    sleep 1
    ((SECONDS - last >= 30)) || continue
    last=$SECONDS
    state=$("$probe" 2>/dev/null) || continue
    [[ -z $state ]] || echo "  $state ($(duration $((SECONDS - start))))"
  done
}

# Starts the watcher in the background; the step itself stays in the
# foreground, so that an interrupt reaches it.
start_watching() {
  watch_progress "$1" &
  watcher=$!
}

stop_watching() {
  [[ -n ${watcher:-} ]] || return 0
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  watcher=""
}
