#!/usr/bin/env bash
# Builds and runs every test. With --sanitize: the same tests in an address+undefined sanitizer build;
# with --tsan: in a thread sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
  "") preset=default ;;
  --sanitize) preset=sanitize ;;
  --tsan) preset=tsan ;;
  *) echo "usage: scripts/test.sh [--sanitize|--tsan]" >&2; exit 2 ;;
esac

scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
