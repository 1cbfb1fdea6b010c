#!/usr/bin/env bash
# Builds the tests whose workers share records and windows with the UI thread (the page-rank update,
# the link jobs, Ferncliff's program) with ThreadSanitizer in build/tsan and runs them, the window
# tests under xvfb-run. Any report outside the toolkit's own libraries and the tests' HTTP server
# library (tests/tsan/suppressions.txt) fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_TSAN=ON -DSUITE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel --target test_webqueries test_linkworkers test_linkjobs_app test_ferncliff_app

export TSAN_OPTIONS="suppressions=$PWD/tests/tsan/suppressions.txt halt_on_error=0 exitcode=66 history_size=4"
status=0
run() {
  echo "== ThreadSanitizer: ${*: -2}"
  "$@" --gtest_brief=1 || status=1
}
xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
run "$build/tests/test_webqueries" --gtest_filter='PageRank*'
run "$build/tests/test_linkworkers" --gtest_filter='*'
run xvfb "$build/tests/test_linkjobs_app" --gtest_filter='*'
run xvfb "$build/tests/test_ferncliff_app" --gtest_filter='*'
if [ "$status" -ne 0 ]; then
  echo "ThreadSanitizer: a test failed or a race was reported (see above)" >&2
fi
exit "$status"
