#!/usr/bin/env bash
# An end signal to burnunit or loadlink on a real terminal stops the run as it does without
# one: at a wait for a key or a question at once, during a write between two exchanges; the
# outcome on the screen and on standard error, the ledger's record interrupted with its last
# block, exit code 5, and the terminal given back in the mode it had.
source "$(dirname "$0")/lib.sh"
e2e_require_tmux

SIMS=$(mktemp -d "${TMPDIR:-/tmp}/rzn-signals.XXXXXX")
SIM_PID=
trap 'kill $SIM_PID 2>/dev/null || true; rm -rf "$SIMS"; e2e_cleanup' EXIT
head -c 2048 /dev/urandom >"$SIMS/ORDER.OBJ"
export RZN_LEDGER="$SIMS/ledger.sqlite"

# sim NAME ARGS...: a simulator on a socket of its own; RZN_SERIAL set to it.
sim() {
  local name=$1
  shift
  kill $SIM_PID 2>/dev/null || true
  rm -f "$SIMS/com1"
  "$RZN_BIN_DIR/$name" --socket "$SIMS/com1" "$@" >/dev/null 2>&1 &
  SIM_PID=$!
  for _ in $(seq 100); do [ -S "$SIMS/com1" ] && break; sleep 0.05; done
  export RZN_SERIAL="unix:$SIMS/com1"
}

# run PROGRAM ARGS...: the program in a shell that notes the terminal's mode before and after
# and keeps standard error.
run() {
  e2e_cleanup
  e2e_start /bin/sh -c 'stty -g >stty.before; "$0" "$@" 2>err.txt; rc=$?; stty -g >stty.after; exit $rc' \
    "$RZN_BIN_DIR/$1" "${@:2}"
}

# ended SIGNAL TEXT: the signal to the program, then exit 5, TEXT on stderr and the mode back.
ended() {
  local pid code
  pid=$(ps -o pid= --ppid "$(e2e_pid)" | head -n 1 | tr -d ' ')
  [ -n "$pid" ] || e2e_fail "the program is not running"
  kill -"$1" "$pid"
  code=$(e2e_wait_exit 10)
  [ "$code" = 5 ] || e2e_fail "$1: exit code $code, expected 5 (interrupted); stderr: $(cat "$E2E_DIR/err.txt")"
  grep -qF -- "$2" "$E2E_DIR/err.txt" || e2e_fail "$1: stderr lacks \"$2\": $(cat "$E2E_DIR/err.txt")"
  cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" || e2e_fail "$1: the terminal's mode was not given back"
}

# burnunit at the master-reset wait, and mid-write.
sim radiosim --power-on-ms 300
run burnunit "$SIMS/ORDER.OBJ"
e2e_wait "Then strike any key on PC ......."
ended INT "burnunit: Interrupted by a signal: nothing was written."

sim radiosim --power-on-ms 300 --pace
run burnunit "$SIMS/ORDER.OBJ"
e2e_wait "Then strike any key on PC ......."
e2e_keys Space
e2e_wait "■■" 15
ended TERM "burnunit: Interrupted by a signal after"
"$RZN_BIN_DIR/promtool" history --limit 1 | grep -q " interrupted " ||
  e2e_fail "the ledger's record is not interrupted: $("$RZN_BIN_DIR/promtool" history --limit 1)"

# loadlink at the PONTO question, and during the records.
sim pontosim
run loadlink "$SIMS/ORDER.OBJ" --other-radio
e2e_wait "PONTO"
ended INT "loadlink: Stopped by a signal"

sim pontosim --pace
run loadlink "$SIMS/ORDER.OBJ" --other-radio
e2e_wait "PONTO"
e2e_keys y
e2e_wait "Is CB installed"
e2e_keys n
# The busy line counts the records.
for _ in $(seq 300); do e2e_screen | grep -qE 'Computer Busy - Please wait \.\.\. +0*[1-9][0-9]*$' && break; sleep 0.05; done
ended TERM "loadlink: Stopped by a signal after record"
"$RZN_BIN_DIR/promtool" history --limit 1 | grep -q " interrupted " ||
  e2e_fail "the ledger's record is not interrupted: $("$RZN_BIN_DIR/promtool" history --limit 1)"
echo "PASS"
