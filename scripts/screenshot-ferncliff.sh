#!/usr/bin/env bash
# Takes the README's picture of Ferncliff's main window (docs/ferncliff-window.png) under Xvfb, with a
# sample project in a configuration folder of its own; nothing leaves the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/screenshot -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=ON -DSUITE_BUILD_BENCH=OFF >/dev/null
cmake --build build/screenshot --parallel 4 --target ferncliff_screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" build/screenshot/tests/ferncliff_screenshot docs/ferncliff-window.png
echo "docs/ferncliff-window.png"
