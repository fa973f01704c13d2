#!/usr/bin/env bash
# The README's test command: installs what is missing, builds with warnings
# as errors and runs every test, the end-to-end ones on a virtual display.
# Arguments go to CTest (CI adds --output-junit FILE).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci --parallel "$(nproc)" "$@"
