#!/usr/bin/env bash
# Installs what the suite needs, builds Quillmark (release build) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --parallel
if [ -x build/release/workspace/quillmark ]; then
  exec build/release/workspace/quillmark "$@"
fi
echo "Quillmark's main window is not built yet: this build holds the submission core's libraries only." >&2
exit 1
