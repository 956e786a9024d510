#!/usr/bin/env bash
# Builds the load benchmark (release) in build/ and runs it: 1, 4, 16 and 32 kwpctl exports at
# once against one line service, own and shared log-on, a serving process killed while 16
# export, silent connections. It starts its demo ERP server and stops it by PID.
set -euo pipefail
cd "$(dirname "$0")/../.."

echo "Building bench_load (release) in build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWP_BUILD_TESTS=OFF >/dev/null
cmake --build build --target bench_load -j 2
./build/bench/gateway/bench_load
