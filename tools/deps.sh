#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Run as root it installs them; otherwise it names what is missing and stops.
set -euo pipefail
packages=(cmake g++ make clang libclang-rt-14-dev libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux
          libsqlite3-dev libpq-dev postgresql  # the service ledger; postgresql for its tests
          python3  # the README's examples run by a test
          dpkg-dev file)  # the last two for cpack's Debian package; lintian, which checks it, is optional
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
