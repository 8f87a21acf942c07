#!/usr/bin/env bash
# TRANSFER P starts a loadlink found in the current directory with the image file as its one
# argument; the child has the terminal while it runs, and the main menu is drawn again after.
# Without one, the "Can not find" message waits for a key.
source "$(dirname "$0")/lib.sh"

e2e_start fieldprg
e2e_wait "Hit any key."
e2e_keys Enter
e2e_wait "Please enter the Year!"
e2e_keys Enter Enter Enter
prompt="(E)nter data, (D)isk I/O, (L)ists, (C)odeplug, (S)etup, (T)ransfer, (Q)uit ?"
e2e_wait "$prompt"

e2e_type TD  # the outside DATAIO.EXE is not part of the package
e2e_wait 'Can not find "DATAIO.EXE". Hit any key.'
e2e_keys Space
e2e_wait "$prompt"

# A stand-in loadlink that talks to the terminal: it shows its argument and waits for a line.
cat >"$E2E_DIR/LoadLink" <<'CHILD'
#!/bin/sh
printf '[child] argument=<%s> count=%s\n' "$1" "$#"
printf '[child] press Enter\n'
read -r answer
exit 5
CHILD
chmod +x "$E2E_DIR/LoadLink"

e2e_type TP
e2e_wait "[child] press Enter"
e2e_screen | grep -xF "[child] argument=<$E2E_DIR/TEMP.obj> count=1" >/dev/null ||
  e2e_fail "the child did not get the image file as its one argument"
e2e_keys Enter
e2e_wait "$prompt"
e2e_expect_row 10 "                                  MAIN  MENU"
e2e_screen | grep -F "[child]" >/dev/null && e2e_fail "the screen was not drawn again after the child"

e2e_type Q
code=$(e2e_wait_exit)
[ "$code" = 0 ] || e2e_fail "exit code $code"
echo "PASS"
