#!/usr/bin/env bash
# SIGTERM to fieldprg while a transfer program (the real loadlink) has the terminal: loadlink
# is asked to end and does, giving the terminal back; then fieldprg ends by the signal. No
# transfer program is left running, and the terminal is in the mode it had before.
source "$(dirname "$0")/lib.sh"

fieldprg="${RZN_BIN_DIR:?}/fieldprg"
# A shell around fieldprg notes the terminal mode before and after it, and its exit code.
e2e_start /bin/sh -c 'stty -g > stty.before; "$0"; echo $? > fieldprg.rc; stty -g > stty.after; sleep 30' "$fieldprg"
ln -s "$RZN_BIN_DIR/loadlink" "$E2E_DIR/loadlink"  # found in the current directory
e2e_wait "Hit any key."
e2e_keys Enter
e2e_wait "Please enter the Year!"
e2e_keys Enter Enter Enter
e2e_wait "(E)nter data, (D)isk I/O, (L)ists"

e2e_type TP
e2e_wait "Hit any key..."  # loadlink: the image file cannot be found
shell=$(e2e_pid)
fieldprg_pid=$(ps -o pid= --ppid "$shell" | head -n 1 | tr -d ' ')
loadlink_pid=$(ps -o pid= --ppid "$fieldprg_pid" | head -n 1 | tr -d ' ')
[ -n "$loadlink_pid" ] || e2e_fail "loadlink is not running under fieldprg"
kill -TERM "$fieldprg_pid"

for _ in $(seq 100); do [ -s "$E2E_DIR/stty.after" ] && break; sleep 0.05; done
[ -s "$E2E_DIR/stty.after" ] || e2e_fail "fieldprg did not end on SIGTERM"
kill -0 "$loadlink_pid" 2>/dev/null && { kill -KILL "$loadlink_pid"; e2e_fail "loadlink outlived fieldprg"; }
[ "$(cat "$E2E_DIR/fieldprg.rc")" = 143 ] || e2e_fail "fieldprg's exit status $(cat "$E2E_DIR/fieldprg.rc"), not 143 (SIGTERM)"
cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" || e2e_fail "the terminal's mode was not given back"
echo "PASS"
