#!/usr/bin/env bash
# Builds the library and runs the sample host, which drives it the way the suite does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target frameport_host
exec build/bin/frameport_host "$@"
