#!/usr/bin/env bash
# Waiting at the main menu costs no CPU: fieldprg blocks on the keyboard. Measures the CPU
# time used while idle for IDLE_SECONDS (default 3) and fails above 1 % of that time.
source "$(dirname "$0")/lib.sh"

seconds=${IDLE_SECONDS:-3}
e2e_start fieldprg
e2e_wait "Hit any key."
e2e_keys Enter
e2e_wait "Please enter the Year!"
e2e_keys Enter Enter Enter
e2e_wait "(Q)uit ?"

pid=$(e2e_pid)
# CPU time of the process in nanoseconds: the scheduler's account where the kernel keeps one,
# else user and system time in clock ticks.
if [ -r "/proc/$pid/schedstat" ]; then
  cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
else
  hz=$(getconf CLK_TCK)
  cpu_ns() { awk -v hz="$hz" '{ printf "%d", ($14 + $15) * 1e9 / hz }' "/proc/$pid/stat"; }
fi
# The last screen update done: no CPU used for a tenth of a second (within 10 s).
for _ in $(seq 100); do
  before=$(cpu_ns)
  sleep 0.1
  [ "$(cpu_ns)" = "$before" ] && break
done
before=$(cpu_ns)
sleep "$seconds"
after=$(cpu_ns)
used=$(awk -v ns=$((after - before)) 'BEGIN { printf "%.6f", ns / 1e9 }')
echo "CPU time while idle at the main menu: $used s in $seconds s"
awk -v used="$used" -v s="$seconds" 'BEGIN { exit !(used <= s / 100) }' || e2e_fail "too much CPU while idle"

e2e_type Q
code=$(e2e_wait_exit)
[ "$code" = 0 ] || e2e_fail "exit code $code"
echo "PASS"
