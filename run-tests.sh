#!/usr/bin/env bash
# Builds the agent and runs every test.
#   ./run-tests.sh                      build in ./build and run all tests
#   BUILD_DIR=b ./run-tests.sh -DSANITIZE=address,undefined
#   CTEST_ARGS="-L thread" ...          run only the tests with that label
set -euo pipefail
cd "$(dirname "$0")"
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build" -DBUILD_TESTING=ON "$@"
cmake --build "$build" -j"$jobs"
# shellcheck disable=SC2086
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 --no-tests=error ${CTEST_ARGS:-}
