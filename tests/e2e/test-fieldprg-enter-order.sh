#!/usr/bin/env bash
# A small order entered from the main menu as a technician would: comments, the general
# screen with a codeplug number, one channel receiving on its transmit frequency, personality 0
# without a tone system, personalities 1 to 3 not in use. INPUT then saves the order file,
# computes the image and saves it; both files stand in the data folder, and reading the order
# file back shows the values entered on the entry screens.
source "$(dirname "$0")/lib.sh"

ok="ok?   (Yes/No/Menu)"
menu="(E)nter data, (D)isk I/O, (L)ists, (C)odeplug, (S)etup, (T)ransfer, (Q)uit ?"

enter() {  # Return in n fields, one after the other
  local n=$1
  while [ "$n" -gt 0 ]; do
    e2e_keys Enter
    n=$((n - 1))
  done
}

e2e_start fieldprg
e2e_wait "Hit any key."
e2e_keys Space
e2e_wait "Please enter the Year!"
e2e_type 89
e2e_keys Enter
e2e_wait "Please enter the Week!"
e2e_type 11
e2e_keys Enter
e2e_wait "Path to store data?"
e2e_keys Enter
e2e_wait "$menu"

e2e_type e
e2e_wait "INPUT:   use default values?   (Y/N)"
e2e_type y

e2e_wait "<< Input: Comments >>"
e2e_type "Order for e2e"
e2e_keys Enter
e2e_escape               # second line left empty: no third line
e2e_type "made in e2e"
e2e_keys Enter
e2e_wait "$ok"
e2e_type y

e2e_wait "<< Input: General >>"
enter 12                 # type, options, serial number, control box and its type
e2e_type 1234            # codeplug number
e2e_keys Enter
enter 14                 # the rest of both columns
e2e_wait "$ok"
e2e_expect_row 9 "Codeplug Number:   CNU= 1234            Default Volume:    DEV= N"
e2e_type y

e2e_wait "<< Input: Channels >>"
e2e_expect_row 3 "CHF ,TXF       ,RXF        ,CGE    ,CGD    ,PWR  ,PLG  ,SPS"
e2e_type 1
e2e_keys Enter
e2e_type 150.125         # over the 0.000000 shown
e2e_keys Enter
e2e_keys Enter           # RXF 0: takes the transmit frequency
enter 5                  # CGE, CGD, PWR, PLG, SPS
e2e_keys Enter           # channel 2: "N" ends the table
e2e_wait "$ok"
e2e_expect_row 4 "1   150.125000 150.125000   N       N       N     N     0"
e2e_type y

e2e_wait "<< Input:  SPS=0 >>"   # in use by channel 1: its flag is not asked
enter 13                 # ADI .. SKA with PLG, CCT
e2e_keys Enter           # TON "N": the screen ends here
e2e_wait "$ok"
e2e_type y
for p in 1 2 3; do
  e2e_wait "<< Input:  SPS=$p >>"
  e2e_keys Enter         # not in use
done

e2e_wait "Save orderdata on disk?  (Y/N)"
e2e_type y
e2e_wait "Write:  Name? (without .dta)"
e2e_type e2eord
e2e_keys Enter
e2e_wait "Save promdata on disk?   (Y/N)" 30
e2e_type y
e2e_wait "Write: Name?  (without .obj)"
e2e_keys Enter           # the name given for the order file
e2e_wait "$menu"

dta=$(find "$E2E_DIR" -maxdepth 1 -iname 'e2eord.dta' | head -n 1)
obj=$(find "$E2E_DIR" -maxdepth 1 -iname 'e2eord.obj' | head -n 1)
[ -n "$dta" ] || e2e_fail "no order file E2EORD.DTA in the data folder"
[ -n "$obj" ] || e2e_fail "no image file E2EORD.OBJ in the data folder"
[ "$(stat -c %s "$obj")" = 2048 ] || e2e_fail "the image file is not 2048 bytes"
grep -q "Order for e2e" "$dta" || e2e_fail "the comment is not in the order file"
grep -q "1234" "$dta" || e2e_fail "the codeplug number is not in the order file"
grep -q "150.125000" "$dta" || e2e_fail "the channel frequency is not in the order file"

# Read the order file back (no calculation) and look at the entry screens it fills.
e2e_type e
e2e_wait "INPUT:   use default values?   (Y/N)"
e2e_type n
e2e_wait "File to be read?  (without .dta)"
e2e_keys Enter           # the name last given
e2e_wait "Calculate prom?  (Y/N)"
e2e_type n
e2e_wait "<< Input: Comments >>"
e2e_row 6 | grep -q "^Order for e2e" || e2e_fail "the comment did not come back"
e2e_keys Enter
e2e_escape
e2e_keys Enter
e2e_wait "$ok"
e2e_type y
e2e_wait "<< Input: General >>"
enter 27
e2e_wait "$ok"
e2e_expect_row 9 "Codeplug Number:   CNU= 1234            Default Volume:    DEV= N"
e2e_type y
e2e_wait "<< Input: Channels >>"
enter 8                  # channel 1 as read
e2e_keys Enter           # channel 2: N
e2e_wait "$ok"
e2e_expect_row 4 "1   150.125000 150.125000   N       N       N     N     0"
e2e_type m               # Menu: nothing saved or computed
e2e_wait "$menu"

e2e_type q
code=$(e2e_wait_exit)
[ "$code" = 0 ] || e2e_fail "exit code $code"
echo "PASS"
