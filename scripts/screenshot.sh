#!/usr/bin/env bash
# Takes the README's pictures of Quillmark's main window (docs/main-window.png) and of the site
# list's print preview (docs/print-preview.png) under Xvfb, with a
# sample project in a configuration folder of its own; nothing leaves the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/screenshot -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_BUILD_TESTS=ON -DSUITE_BUILD_BENCH=OFF >/dev/null
cmake --build build/screenshot --parallel --target quillmark_screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" build/screenshot/tests/quillmark_screenshot docs/main-window.png
xvfb-run -a -s "-screen 0 1280x800x24" build/screenshot/tests/quillmark_screenshot docs/print-preview.png --print-preview
echo "docs/main-window.png docs/print-preview.png"
