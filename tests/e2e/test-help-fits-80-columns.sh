#!/usr/bin/env bash
# Every program's --help, and each of promtool's commands', fits a terminal of 80 columns.
set -u
bin=${RZN_BIN_DIR:?}
fail=0
check() {
  local what=$1
  shift
  local out
  out=$("$@" 2>&1)
  local long
  long=$(printf '%s\n' "$out" | awk 'length($0) > 79 { print length($0) ": " $0 }')
  if [ -n "$long" ]; then
    echo "FAIL: $what: lines longer than 79 columns:"
    echo "$long"
    fail=1
  fi
  [ -n "$out" ] || { echo "FAIL: $what: no help"; fail=1; }
}
for p in fieldprg burnunit loadlink promtool radiosim pontosim; do check "$p --help" "$bin/$p" --help; done
for c in calc list check diff decode history restore ledger fleet; do check "promtool $c --help" "$bin/promtool" "$c" --help; done
[ "$fail" = 0 ] && echo "PASS"
exit "$fail"
