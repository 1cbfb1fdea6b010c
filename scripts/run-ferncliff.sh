#!/usr/bin/env bash
# Installs what the suite needs, builds Ferncliff (release build) and starts it. Arguments go to
# Ferncliff (a project file to open when no project is remembered).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --parallel --target ferncliff
exec build/release/ferncliff/ui/ferncliff "$@"
