#!/usr/bin/env bash
# Installs what the suite needs, builds everything in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (window and browser tests under xvfb-run); then the
# thread tests under ThreadSanitizer and a short run of every fuzz target (both skipped when ctest
# arguments are given).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON >/dev/null
cmake --build build/test --parallel
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" "$@"

# The tests whose workers share records and windows with the UI thread, under ThreadSanitizer (a build
# of their own in build/tsan).
if [ $# -eq 0 ]; then
  ./scripts/tsan.sh
fi

# A short run of every fuzz target (a clang build of its own); longer runs: scripts/fuzz.sh <target> <seconds>.
if [ $# -eq 0 ]; then
  FUZZ_SECONDS=${FUZZ_SECONDS:-5} ./scripts/fuzz.sh
fi
