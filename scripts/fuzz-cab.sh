#!/usr/bin/env bash
# Builds the cabinet extractor's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz-cab and runs it for the given number of seconds,
# starting from the cabinet fixtures. Findings land in build/fuzz-cab/artifacts/.
#   scripts/fuzz-cab.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz-cab
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSUITE_FUZZ=ON -DSUITE_SANITIZE=ON -DSUITE_BUILD_GUI=OFF -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target cab_extract_fuzz --parallel 4
mkdir -p "$build/corpus" "$build/artifacts"
cp -n tests/updater/fixtures/*.cab "$build/corpus/" 2>/dev/null || true
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/updater/cab_extract_fuzz" "$build/corpus" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
