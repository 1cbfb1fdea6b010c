#!/usr/bin/env bash
# Builds the benchmark programs with optimisation in build/bench and runs one of them.
#   scripts/bench.sh [program] [benchmark arguments...]   (default program: bench_project)
# The window benchmarks (every one but bench_project) run under an X server of their own
# (xvfb-run -a) unless a display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-bench_project}
[ $# -gt 0 ] && shift
./scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCH=ON >/dev/null
cmake --build build/bench --parallel --target "$program"
if [ "$program" != bench_project ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "build/bench/tests/bench/$program" "$@"
fi
exec "build/bench/tests/bench/$program" "$@"
