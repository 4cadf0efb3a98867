#!/usr/bin/env bash
# Fuzzes one target for a while with libFuzzer in a clang build (build-fuzz/):
#   scripts/fuzz.sh <target> [seconds=60] [libFuzzer flags...]
#   scripts/fuzz.sh --list
# The run's corpus starts from the target's committed seeds (tests/fuzz/corpus/<target>) and grows
# in build-fuzz/corpus/<target>; a crashing input lands in build-fuzz/artifacts/<target>/. A
# reproducer worth keeping goes into the committed corpus, which the tests replay.
set -euo pipefail
cd "$(dirname "$0")/.."

targets() { sed -n 's/.*fp_add_fuzz_target(NAME \([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt; }
if [[ ${1:-} == --list || $# -lt 1 ]]; then
  targets
  [[ $# -ge 1 ]] && exit 0
  echo "usage: scripts/fuzz.sh <target> [seconds] [libFuzzer flags...]" >&2
  exit 2
fi
target=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
targets | grep -qx "$target" || { echo "fuzz: no target $target (scripts/fuzz.sh --list)" >&2; exit 2; }

scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$target"
work=build-fuzz/corpus/$target
artifacts=build-fuzz/artifacts/$target
mkdir -p "$work" "$artifacts"
cp -n tests/fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
exec build-fuzz/bin/"$target" -max_total_time="$seconds" -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$@" "$work"
