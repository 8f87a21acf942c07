#!/usr/bin/env bash
# burnunit on a real terminal (tmux) against radiosim: the start texts, "Switch the radio on!"
# until the radio comes on, the writing screen, F7 during the writing, the last message and
# the exit code.
. "$(dirname "$0")/../e2e/lib.sh"
e2e_require_tmux

SIM_DIR=$(mktemp -d "${TMPDIR:-/tmp}/rzn-burn.XXXXXX")
"$RZN_BIN_DIR/radiosim" --socket "$SIM_DIR/com1" --power-on-ms 1500 --dump "$SIM_DIR/prom.bin" &
SIM_PID=$!
for _ in $(seq 100); do [ -S "$SIM_DIR/com1" ] && break; sleep 0.05; done
head -c 2048 /dev/urandom >"$SIM_DIR/ORDER.OBJ"

export RZN_SERIAL="unix:$SIM_DIR/com1"
e2e_start burnunit "$SIM_DIR/ORDER.OBJ"
trap 'kill "$SIM_PID" 2>/dev/null || true; rm -rf "$SIM_DIR"; e2e_cleanup' EXIT

e2e_wait "Then strike any key on PC ......."
e2e_expect_row 11 "          A CONTROLBOX MUST be connected to the RADIO !"
e2e_expect_row 13 "          Do NOT insert a CODEPLUG !"
e2e_keys Space
e2e_wait "Switch the radio on!"
e2e_wait "Programming and Verifying Radio. ( 2048 bytes )" 15
e2e_expect_row 21 "          F10 = QUIT"
e2e_wait "■■" 10
e2e_keys F7
e2e_wait "Stopped by F7 after" 10
e2e_wait "Press any key."
e2e_keys Space
code=$(e2e_wait_exit 10)
[ "$code" = 5 ] || e2e_fail "exit code $code, expected 5 (stopped)"
e2e_wait_history "burnunit: Stopped by F7 after"
echo "PASS"
