#!/usr/bin/env bash
# The loadlink program itself in a tmux pane of 80 x 25, against the pontosim program on the
# virtual serial line: the questions at their places, the service-mode question, the outcome,
# the exit code and the image in the box's PROM; and a missing image file.
#   loadlink-tmux.sh PATH-TO-LOADLINK PATH-TO-PONTOSIM
set -u
loadlink=$(realpath "$1")
pontosim=$(realpath "$2")
command -v tmux >/dev/null || { echo "tmux is missing: skipped"; exit 77; }
work=$(mktemp -d)
sock="$work/tmux.sock"  # a private server, its socket gone with the folder
T() { tmux -S "$sock" -f "$work/conf" "$@"; }
sim_pid=
cleanup() {
  T kill-server 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g default-terminal screen\n' >"$work/conf"
failures=0
fail() { echo "FAIL: $*"; T capture-pane -p -t t | sed 's/^/  | /'; failures=$((failures + 1)); }

# Waits until the pane shows a line matching the pattern (at most $2 seconds, default 5).
wait_for() {
  for _ in $(seq $((${2:-5} * 20))); do
    T capture-pane -p -t t 2>/dev/null | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
row() { T capture-pane -p -t t | sed -n "$(($1 + 1))p"; }

start() {  # arguments of loadlink
  rm -f "$work/rc"
  T new-session -d -s t -x 80 -y 25 \
    "cd '$work' && env LANG=C.UTF-8 RZN_SERIAL=unix:$work/com1 '$loadlink' $* 2>err; echo \$? > rc; sleep 60"
}
finished() {
  for _ in $(seq 100); do [ -s "$work/rc" ] && return 0; sleep 0.05; done
  return 1
}

# ---- a whole run: PONTO III, a control box, the radio put into service mode ----
python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + 3) & 255 for i in range(2048)))" >"$work/ORDER.OBJ"
"$pontosim" --socket "$work/com1" --model III --header 00112233445A --ask-service-mode \
  --report "$work/report.json" --dump "$work/prom.bin" </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -S "$work/com1" ] && break; sleep 0.05; done

start order.obj
wait_for '^     Are You using PONTO II \? < y/n > \(\[ n \] if PONTO III \)$' || fail "the box model question at (20, 5)"
[ "$(row 20)" = "     Are You using PONTO II ? < y/n > ([ n ] if PONTO III )" ] || fail "the box model question on row 20"
T send-keys -t t n
wait_for '^     Is CB installed \? < y/n >$' || fail "the control box question"
T send-keys -t t y
wait_for '^     Is the radio in servicemode \? < y/n >$' || fail "the service-mode question"
[ "$(row 1)" = "" ] || fail "nothing on row 1 before the read"
T send-keys -t t y
# The radio holds another identity than the image (the simulated radio's FFH type digits).
wait_for '^     Another radio: write anyway\? \(y/N\)$' || fail "the other-radio question"
case "$(row 22)" in "     Another series: the radio is FF FF, the image "*) ;; *) fail "why, on row 22: $(row 22)" ;; esac
case "$(row 3)" in " radio: type FF FF, F-Nr <FFH><FFH><FFH><FFH><FFH>"*) ;; *) fail "the radio's identity on row 3: $(row 3)" ;; esac
case "$(row 4)" in " image: type "*) ;; *) fail "the image's identity on row 4: $(row 4)" ;; esac
T send-keys -t t y
wait_for '^     Computer Busy - Please wait \.\.\. +[ 0-9]{4}$' || fail "the busy line with the record number"
wait_for '^ 00 11 22 33 44 5A 00 00 00 00 00 00 00 00 00 00$' || fail "the header at (1, 1)"
wait_for '^     OK$' 60 || fail "the outcome OK"
wait_for "^     Hit any key...\$" && [ "$(row 21)" = "     Hit any key..." ] || fail "Hit any key... on row 21"
T send-keys -t t x
finished || fail "loadlink did not end after the key"
[ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "exit code 0 after OK"
[ -z "$(T capture-pane -p -t t | grep -v '^$')" ] || fail "the screen cleared at the end"
wait "$sim_pid"
sim_pid=
grep -q '"lineParams": \["AB"\], "lineOk": true' "$work/report.json" || fail "the line of PONTO III: $(cat "$work/report.json")"
grep -q '"recordsGood": 128, "recordsBad": 0' "$work/report.json" || fail "128 records: $(cat "$work/report.json")"
python3 - "$work/ORDER.OBJ" "$work/prom.bin" <<'PY' || fail "the image in the box's PROM"
import sys
img, prom = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
bad = [i for i in range(3, 2048) if i != 5 and img[i] != prom[i]]
sys.exit(1 if bad or prom[5] != 0x5A or prom[:3] != bytes([0, 0x11, 0x22]) else 0)
PY
T kill-server 2>/dev/null

# ---- a missing image file ----
start
wait_for '^     Can not find TEMP.OBJ !$' || fail "the missing-file message"
wait_for "^     Hit any key...\$" && [ "$(row 21)" = "     Hit any key..." ] || fail "Hit any key... after the missing file"
T send-keys -t t Enter
finished || fail "loadlink did not end after the missing file"
[ "$(cat "$work/rc" 2>/dev/null)" = 1 ] || fail "exit code 1 for a missing file"

[ "$failures" -eq 0 ] && echo "loadlink in tmux: all checks passed"
exit $((failures > 0))
