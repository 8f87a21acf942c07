#!/usr/bin/env bash
# Drives termdemo in a tmux pane of 80 x 25: the screen as drawn (characters and colours),
# the keys as decoded, the request for a larger window, and the terminal given back in the
# state it had, after q and after SIGTERM; a terminal without cursor addressing refused.
#   terminal-tmux.sh PATH-TO-TERMDEMO
set -u
demo=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is missing: skipped"; exit 77; }
work=$(mktemp -d)
sock="$work/tmux.sock"  # a private server, its socket gone with the folder
T() { tmux -S "$sock" -f "$work/conf" "$@"; }
cleanup() { T kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
printf 'set -g status off\nset -g default-terminal screen\n' >"$work/conf"
failures=0
fail() { echo "FAIL: $*"; T capture-pane -p -t t | sed 's/^/  | /'; failures=$((failures + 1)); }

# Waits until the pane shows a line matching the pattern (at most 15 s: the machine may be busy).
wait_for() {
  for _ in $(seq 300); do
    T capture-pane -p -t t 2>/dev/null | grep -qE -- "$1" && return 0
    T has-session -t t 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

start() {  # TERM inside the pane
  T new-session -d -s t -x 80 -y 25 \
    "cd '$work' && stty -g > before && env LANG=C.UTF-8 TERM=$1 '$demo' --pidfile pid; echo \$? > rc; stty -g > after; sleep 60"
  wait_for '^Keys: 0' || fail "the demo did not start"
}

finished() {
  for _ in $(seq 300); do [ -s "$work/after" ] && return 0; sleep 0.05; done
  return 1
}

# ---- first run: TERM=screen (8 colours) ----
start screen
wait_for '^Box ╔═╗║╚╝ Blocks █▄▀░▒▓ Arrows ↑↓→← Square ■ Text üß£$' || fail "code page 437 characters"
T capture-pane -e -p -t t | head -1 | grep -q $'\e\\[1m\e\\[37m\e\\[44mRZN6000' || fail "white on blue title row"
T capture-pane -e -p -t t | sed -n 3p | grep -q $'\e\\[30m\e\\[47mBlack on light grey' || fail "black on light grey"
T capture-pane -e -p -t t | sed -n 4p | grep -q '5m.*Blinking' || fail "blink"

n=0
key() {  # tmux key name, expected description
  n=$((n + 1))
  T send-keys -t t "$1"
  wait_for "^Keys: $n\$" || { fail "no key for $1"; return; }
  T capture-pane -p -t t | grep -q "^Last key: $2\$" || fail "$1 should be $2"
}
key A "char 65"
key Enter "char 13"
key BSpace "char 8"
key C-h "char 8"
key Escape "char 27"
key C-c "char 3"
key Tab "char 9"
key F1 "F1 (ext 3B)"
key F3 "F3 (ext 3D)"
key F7 "F7 (ext 41)"
key F10 "F10 (ext 44)"
key S-F1 "Shift-F1 (ext 54)"
key C-F2 "Ctrl-F2 (ext 5F)"
key M-F10 "Alt-F10 (ext 71)"
key Home "Home (ext 47)"
key End "End (ext 4F)"
key Up "Up (ext 48)"
key Down "Down (ext 50)"
key Left "Left (ext 4B)"
key Right "Right (ext 4D)"
key PPage "PgUp (ext 49)"
key NPage "PgDn (ext 51)"
key IC "Ins (ext 52)"
key DC "Del (ext 53)"
n=$((n + 1)); T send-keys -t t -l 'é'
wait_for "^Keys: $n\$" && { T capture-pane -p -t t | grep -q '^Last key: char 130$' || fail "é should be char 130"; }

# Too small: a plain request, keys dropped, the screen back when the window is large again.
T resize-window -t t -x 80 -y 24
wait_for 'needs at least 80 x 25' || fail "no request for a larger window"
T capture-pane -p -t t | grep -q '^This terminal is 80 x 24 characters.$' || fail "size not named"
# Ctrl-C passes while too small: once it is read, the x before it has been read (and dropped).
T send-keys -t t x C-c
n=$((n + 1))
T resize-window -t t -x 80 -y 25
wait_for '^RZN6000 terminal check' || fail "screen not redrawn after the resize"
wait_for "^Keys: $n\$" || fail "Ctrl-C typed while too small was not taken"
T capture-pane -p -t t | grep -q "^Last key: char 3\$" || fail "a key typed while too small was taken"

# A child program gets the terminal and gives it back; Ctrl-C there ends the child only.
n=$((n + 1)); T send-keys -t t '!'
wait_for '^child running' || fail "the child did not get the terminal"
T send-keys -t t C-c
wait_for "^Keys: $n\$" || fail "the screen did not come back after the child"
T capture-pane -p -t t | grep -q '^RZN6000 terminal check' || fail "title not redrawn after the child"

T send-keys -t t q
finished || fail "the demo did not end on q"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code after q: $(cat "$work/rc")"
cmp -s "$work/before" "$work/after" || fail "terminal settings not given back after q"
T kill-server
rm -f "$work/before" "$work/after" "$work/rc" "$work/pid"

# ---- second run: TERM=tmux-256color (16 colours), ended by SIGTERM ----
if infocmp tmux-256color >/dev/null 2>&1; then
  start tmux-256color
  T capture-pane -e -p -t t | head -1 | grep -q $'\e\\[97m\e\\[44mRZN6000' || fail "bright white on blue with 16 colours"
  kill -TERM "$(cat "$work/pid")"
  finished || fail "the demo did not end on SIGTERM"
  [ "$(cat "$work/rc")" = 143 ] || fail "exit status after SIGTERM: $(cat "$work/rc")"
  cmp -s "$work/before" "$work/after" || fail "terminal settings not given back after SIGTERM"
fi

# ---- third run: TERM=dumb (no cursor addressing): refused at once, saying what it lacks ----
T kill-server 2>/dev/null
rm -f "$work/before" "$work/after" "$work/rc"
T new-session -d -s t -x 80 -y 25 \
  "cd '$work' && stty -g > before && env LANG=C.UTF-8 TERM=dumb '$demo' 2> err; echo \$? > rc; stty -g > after; sleep 60"
finished || fail "the demo did not end with TERM=dumb"
[ "$(cat "$work/rc")" = 1 ] || fail "exit status with TERM=dumb: $(cat "$work/rc")"
grep -q 'The terminal type "dumb" cannot place the cursor (it has no cursor addressing)' "$work/err" ||
  fail "TERM=dumb not refused by name: $(cat "$work/err")"
cmp -s "$work/before" "$work/after" || fail "terminal settings changed by the refused start"

[ $failures -eq 0 ] && echo "terminal end-to-end: all checks passed"
exit $((failures > 0))
