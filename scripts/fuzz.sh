#!/usr/bin/env bash
# Fuzzes every parser that reads outside input: builds the libFuzzer targets of tests/fuzz/
# (clang, AddressSanitizer, UBSan) in build-fuzz/ and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
#   SECONDS  per target, default 5 (every test run); for a longer run e.g. scripts/fuzz.sh 600
#   TARGET   e.g. fuzz_decimal; default all
# Each target's corpus grows in build-fuzz/corpus/<target>/ from tests/fuzz/seeds/<target>/.
# A crash, a sanitizer report or a hang fails the run and leaves its input in
# build-fuzz/findings/<target>/ (replay: build-fuzz/tests/fuzz/<target> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS [TARGET...]]" >&2; exit 2; }

dir=build-fuzz
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKWP_FUZZ=ON
       -DKWP_BUILD_TESTS=OFF -DKWP_BUILD_BENCH=OFF)
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "Building the fuzz targets in $dir/"
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target kwp_fuzzers >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for seeds in tests/fuzz/seeds/*/; do targets+=("$(basename "$seeds")"); done
fi
# The parsers' scratch files, in memory where there is a tmpfs; Qt's own allocations at exit
# are not the parsers' leaks.
base=/dev/shm
[[ -d $base && -w $base ]] || base=$PWD/$dir
KWP_FUZZ_SCRATCH=$(mktemp -d "$base/kwp-fuzz.XXXXXX")
trap 'rm -rf "$KWP_FUZZ_SCRATCH"' EXIT
export KWP_FUZZ_SCRATCH ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
failed=0
printf '%-22s %12s %8s %8s %s\n' target executions cov ft result
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t"
  log=$dir/findings/$t.log
  result=ok
  "$dir/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$t/" \
    "$dir/corpus/$t" "tests/fuzz/seeds/$t" >"$log" 2>&1 || { result="FAILED, see $log"; failed=1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n1 || true)
  printf '%-22s %12s %8s %8s %s\n' "$t" "${runs:-?}" "$(awk '{print $2}' <<<"$cov")" \
    "$(awk '{print $4}' <<<"$cov")" "$result"
done
exit "$failed"
