# End-to-end test harness: runs one program of the package in a detached tmux session of
# 80 x 25 (no status line) in a scratch folder, types keys into it and reads its screen.
#
# A test script sources this file and uses:
#   e2e_start PROGRAM [ARG...]   start PROGRAM (a path) in the scratch folder $E2E_DIR;
#                                a bare name is taken from $RZN_BIN_DIR (set by ctest)
#   e2e_keys KEY...              tmux key names: Enter, Escape, Space, F10, Up, C-c, or text
#   e2e_escape                   Esc alone, and wait until the program has acted on it (the
#                                screen or the cursor moved), so that the next key is no Alt key
#   e2e_type TEXT                TEXT typed literally, character by character
#   e2e_wait TEXT [SECONDS]      wait until TEXT stands on the screen (default 10 s)
#   e2e_wait_history TEXT [SEC]  the same, also in the rows scrolled off the screen
#   e2e_screen                   the 25 screen rows, trailing blanks removed
#   e2e_history                  the scrolled-off rows and then the screen rows (what is left
#                                after the program ended: tmux's "Pane is dead" line may
#                                push the program's last line off the screen)
#   e2e_screen_sgr               the screen rows with their colour escapes (tmux's form)
#   e2e_row N                    screen row N (from 1)
#   e2e_expect_row N TEXT        fail unless row N is exactly TEXT
#   e2e_wait_exit [SECONDS]      wait for the program's end; prints its exit code
#   e2e_pid                      process id of the program
#   e2e_fail MESSAGE             fail the test, showing the screen
# Without tmux the script ends with exit code 77, which ctest counts as skipped. The tmux
# server is private to the test, its socket in the scratch folder; both are removed when the
# script ends.

set -euo pipefail

# The programs draw code page 437 as UTF-8, and the checks read it back as characters.
if locale -a 2>/dev/null | grep -iE '^c\.utf-?8$' >/dev/null; then export LC_ALL=C.UTF-8; fi

E2E_SESSION=e2e
E2E_SOCKET=
E2E_DIR=

e2e_require_tmux() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed"
    exit 77
  fi
}

e2e_tmux() { tmux -u -S "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  if [ -n "$E2E_SOCKET" ]; then tmux -S "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true; fi
  if [ -n "$E2E_DIR" ]; then rm -rf "$E2E_DIR"; fi
}

e2e_start() {
  e2e_require_tmux
  local program=$1
  shift
  case "$program" in
    */*) ;;
    *) program="${RZN_BIN_DIR:?RZN_BIN_DIR names the folder of the built programs}/$program" ;;
  esac
  [ -x "$program" ] || { echo "FAIL: no program $program"; exit 1; }
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/rzn-e2e.XXXXXX")
  E2E_SOCKET="$E2E_DIR/.tmux.sock"  # the private server's socket, gone with the folder
  trap e2e_cleanup EXIT
  # The dead pane stays readable after the program ends, and no status line takes a row.
  printf 'set -g remain-on-exit on\nset -g status off\n' >"$E2E_DIR/.tmux.conf"
  # A small shell around the program notes its exit code in a file (tmux's own record of it
  # is not always there when the pane is already seen dead).
  tmux -u -S "$E2E_SOCKET" -f "$E2E_DIR/.tmux.conf" new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
    -c "$E2E_DIR" /bin/sh -c '"$@"; echo "$?" >"$0.tmp" && mv "$0.tmp" "$0"' "$E2E_DIR/.exit-code" "$program" "$@"
}

e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_SESSION" | sed -e 's/[[:space:]]*$//'; }

e2e_history() { e2e_tmux capture-pane -p -S - -t "$E2E_SESSION" | sed -e 's/[[:space:]]*$//'; }

e2e_screen_sgr() { e2e_tmux capture-pane -e -p -t "$E2E_SESSION"; }

e2e_row() { e2e_screen | sed -n "${1}p"; }

e2e_fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  e2e_screen || true
  echo "----------------"
  exit 1
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }

e2e_type() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

e2e_state() { e2e_tmux display-message -p -t "$E2E_SESSION" '#{cursor_x},#{cursor_y}'; e2e_screen; }

e2e_escape() {
  local before tries=200
  before=$(e2e_state)
  e2e_keys Escape
  while [ "$tries" -gt 0 ]; do
    [ "$(e2e_state)" != "$before" ] && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  e2e_fail "nothing changed within 10 s after Escape"
}

e2e_wait() { e2e_wait_in e2e_screen "$@"; }
e2e_wait_history() { e2e_wait_in e2e_history "$@"; }

e2e_wait_in() {
  local capture=$1 text=$2 seconds=${3:-10}
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    if "$capture" | grep -F -- "$text" >/dev/null; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  e2e_fail "waited ${seconds} s for: $text"
}

e2e_expect_row() {
  local got
  got=$(e2e_row "$1")
  [ "$got" = "$2" ] || e2e_fail "row $1 is \"$got\", expected \"$2\""
}

e2e_wait_exit() {
  local seconds=${1:-10}
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    if [ -s "$E2E_DIR/.exit-code" ]; then
      cat "$E2E_DIR/.exit-code"
      return 0
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  e2e_fail "the program did not end within ${seconds} s"
}

# The program is the one child of the shell around it.
e2e_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
  ps -o pid= --ppid "$shell_pid" | head -n 1 | tr -d ' '
}
