#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; leaks count as failures) and runs each of them
# for SECONDS (default 60), all at the same time.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     (./vhx fuzz [SECONDS] calls it)
#
# Seeds come from fuzz/seeds/<target>/ and stay unchanged; what a run learns
# goes to build/fuzz/corpus/<target>/ (not kept in the repository). An input
# that makes a target fail lands in build/fuzz/artifacts/<target>/; copy it
# to fuzz/seeds/<target>/ once the fault is mended, as a regression seed.
# Exit status: 0 when every target ran clean, 1 otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(pe pipl master pet setbytes clipboard treenodes journal)
BUILD=build/fuzz
JOBS=$(nproc 2>/dev/null || echo 2)

CXX=${VHX_FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -z "$CXX" ]; then
    echo "vhx fuzz: clang++ is not installed" >&2
    exit 1
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$CXX" \
    -DVHX_SANITIZE=ON -DVHX_FUZZ=ON -DVHX_TESTS=OFF -DVHX_WERROR=ON "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -O1" \
    >/dev/null || exit 1
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}" || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${TARGETS[@]}"; do
    mkdir -p "$BUILD/corpus/$t" "$BUILD/artifacts/$t" "$BUILD/logs"
    max_len=65536
    [ "$t" = pe ] && max_len=262144
    "$BUILD/fuzz/fuzz_$t" "$BUILD/corpus/$t" "fuzz/seeds/$t" \
        -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t/" \
        >"$BUILD/logs/$t.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!TARGETS[@]}"; do
    t=${TARGETS[$i]}
    if wait "${pids[$i]}"; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/logs/$t.log" | grep -o '[0-9]*$')
    last=$(grep -E '^#[0-9]+' "$BUILD/logs/$t.log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    printf 'fuzz_%-9s %-6s executions %-10s coverage %-6s features %-6s (%s)\n' \
        "$t" "$result" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$BUILD/logs/$t.log"
    if [ "$result" = FAILED ]; then
        grep -E 'ERROR|SUMMARY|property does not hold|runtime error' "$BUILD/logs/$t.log" | head -5 | sed 's/^/    /'
        ls "$BUILD/artifacts/$t" | sed 's/^/    artifact: /'
    fi
done
exit $status
