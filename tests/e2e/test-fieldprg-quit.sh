#!/usr/bin/env bash
# fieldprg from the title screen through SETUP (89, 11, Return) to the main menu, into the
# DISK and TRANSFER sub-menus and back, and out with Q: the "terminated" line, exit code 0.
source "$(dirname "$0")/lib.sh"

e2e_start fieldprg
e2e_wait "Hit any key."
title=$(e2e_row 4)
[ "${title:39:21}" = "WJ  Field Programmer." ] || e2e_fail "title text not at column 40 of row 4"
hint=$(e2e_row 23)
[ "${hint:31:12}" = "Hit any key." ] || e2e_fail "\"Hit any key.\" not at column 32 of row 23"
banner=$(e2e_screen | grep -c '[█▄▀]' || true)
[ "$banner" = 15 ] || e2e_fail "the banner has $banner rows, not 15"
e2e_row 1 | grep '[█▄▀]' >/dev/null && e2e_fail "the banner starts above row 2"
e2e_row 2 | grep '[█▄▀]' >/dev/null || e2e_fail "the banner does not start on row 2"
# Light grey background (SGR 47), blue banner (34), black texts (30).
colours=$(e2e_screen_sgr)
for sgr in 47 34 30; do
  grep -E $'\e\\[([0-9]+;)*'"$sgr"'[;m]' <<<"$colours" >/dev/null || e2e_fail "no colour $sgr on the title screen"
done

e2e_keys Space
e2e_wait "Please enter the Year!"
e2e_expect_row 4 " Year and Week is stored in Personality Prom !"
e2e_type 89
e2e_keys Enter
e2e_wait "Please enter the Week!"
e2e_type 11
e2e_keys Enter
e2e_wait "Path to store data?"
e2e_expect_row 23 "Note: If current directory ($E2E_DIR) is wanted press RETURN."
e2e_keys Enter

prompt="(E)nter data, (D)isk I/O, (L)ists, (C)odeplug, (S)etup, (T)ransfer, (Q)uit ?"
e2e_wait "$prompt"
rule=$(printf -- '-%.0s' $(seq 79))
e2e_expect_row 1 "RZN6000: Software WJ-R8.0    WJ Field Programmer."
e2e_expect_row 2 "$rule"
e2e_expect_row 10 "                                  MAIN  MENU"
e2e_expect_row 11 "                                 ------------"
e2e_expect_row 22 "    When you are in \"(E)nter data\" you can call HELP by pressing <F1>."
e2e_expect_row 23 "    You can also leave the program by pressing <F10>."
e2e_expect_row 24 "$rule"
e2e_expect_row 25 "$prompt"
for r in 3 4 5 6 7 8 9 12 13 14 15 16 17 18 19 20 21; do e2e_expect_row "$r" ""; done
# White on blue from here on (SGR 44 background; 97, or 37 with bold, for bright white).
colours=$(e2e_screen_sgr)
grep -E $'\e\\[([0-9]+;)*44[;m]' <<<"$colours" >/dev/null || e2e_fail "the menu is not on blue"
grep -E $'\e\\[([0-9]+;)*47[;m]' <<<"$colours" >/dev/null && e2e_fail "grey is left on the menu screen"

e2e_type d
e2e_wait "DISK: (R)ead/(W)rite orderdata, (G)et/(P)ut promdata or (M)enu ?"
e2e_expect_row 10 "                                  MAIN  MENU"
e2e_type m
e2e_wait "$prompt"
e2e_type T
e2e_wait "TRANSFER: (P)onto, (D)ataio, (R)exbox, (C)hanged only, (M)enu ?"
e2e_type M
e2e_wait "$prompt"

e2e_type q
code=$(e2e_wait_exit)
[ "$code" = 0 ] || e2e_fail "exit code $code"
e2e_wait_history "WJ Field Programmer terminated."
e2e_history | grep -x "WJ Field Programmer terminated." >/dev/null || e2e_fail "the \"terminated\" line is not a line of its own"
e2e_history | grep "MAIN  MENU" >/dev/null && e2e_fail "the menu is still on the screen"
echo "PASS"
