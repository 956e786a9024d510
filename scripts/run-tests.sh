#!/usr/bin/env bash
# Installs what is missing, builds the test programs and runs every test, then the fuzz targets
# for a few seconds each. The tests start and stop the servers they need (GT.M line service,
# PostgreSQL) themselves.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step says how long it took, so that a slow run shows where its time went.
step() { echo "-- $1: $((SECONDS - mark)) s"; mark=$SECONDS; }
mark=$SECONDS
bash scripts/setup-deps.sh
step "dependencies"
# The package test unpacks what package.sh built: a release build of the two programs.
bash scripts/package.sh
step "packages"
bash scripts/build.sh test
step "test build"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j 2 "$@"
step "tests"
# Every parser that reads outside input, fuzzed for a few seconds (scripts/fuzz.sh 600: longer).
bash scripts/fuzz.sh
step "fuzzing"
