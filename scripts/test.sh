#!/usr/bin/env bash
# Builds and runs every test. With --sanitize: the same tests in an address+undefined sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[[ ${1:-} == --sanitize ]] && preset=sanitize

scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
