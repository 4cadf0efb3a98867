#!/usr/bin/env bash
# Builds the library and runs the sample host, which drives it the way the suite does, then the URL block
# demo, which shows the policy's decisions with signed rules and a local check server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target frameport_host frameport_url_block_demo
# The sample host reaches the CEF runtime's driver by the runtime's bare name, as the tests do.
LD_LIBRARY_PATH="$PWD/build/modules${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" build/bin/frameport_host "$@"
exec build/bin/frameport_url_block_demo
