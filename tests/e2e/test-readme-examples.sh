#!/usr/bin/env bash
# The README's examples marked "runs as written", run as a newcomer runs them (see
# readme_examples.py), against the programs of this build and the simulators.
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/readme_examples.py" "$here/../../README.md" "${RZN_BIN_DIR:?}" "$(cd "$here/../.." && pwd)"
