#!/usr/bin/env bash
# F10 inside a field (the SETUP year) ends fieldprg at once with exit code 0, without the
# "terminated" line, and gives the terminal back in its normal mode.
source "$(dirname "$0")/lib.sh"

fieldprg="${RZN_BIN_DIR:?}/fieldprg"
# A shell around fieldprg reports its exit code and the terminal mode after it.
e2e_start /bin/sh -c '"$0"; echo "exit code $?"; stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo)" | tr "\n" " "; echo; sleep 30' "$fieldprg"
e2e_wait "Hit any key."
e2e_keys Enter
e2e_wait "Please enter the Year!"
e2e_type 9
e2e_keys F10
e2e_wait "exit code"
e2e_screen | grep -x "exit code 0" >/dev/null || e2e_fail "fieldprg did not end with exit code 0"
e2e_screen | grep -x "icanon echo" >/dev/null || e2e_fail "the terminal is not back in its normal mode"
e2e_history | grep "terminated" >/dev/null && e2e_fail "F10 showed the \"terminated\" line"
e2e_history | grep "SETUP" >/dev/null && e2e_fail "the SETUP screen is still shown"
echo "PASS"
