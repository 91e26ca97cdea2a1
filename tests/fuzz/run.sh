#!/bin/bash
# tests/fuzz/run.sh [SECONDS] [TARGET...]
# Fuzzes each target (all of them by default) for SECONDS (default 60), one
# after the other, at the lowest priority, after building them in build/native.
# Each run starts from the seeds in tests/fuzz/corpus/TARGET and keeps what it
# finds in build/native/fuzz/corpus/TARGET, so later runs go on from there; the
# seeds are never written. A broken property or a sanitizer report stops the
# run and leaves the input in build/native/fuzz/artifacts/. Prints, per target,
# the executions, seconds and executions per second.
#
# tests/fuzz/run.sh --smoke SECONDS TARGET
# What CTest runs: one target already built in $TANDEM_FUZZ_DIR, with a scratch
# corpus that is removed afterwards.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# One target for SECONDS: fuzz TARGET SECONDS WORK-CORPUS LOG
fuzz() {
    local name=$1 seconds=$2 corpus=$3 log=$4 binary=$dir/${1}_fuzz rc
    if [ ! -x "$binary" ]; then
        echo "run.sh: $binary is not built" >&2
        return 1
    fi
    mkdir -p "$corpus" "$dir/artifacts"
    # libFuzzer's own failure code is 77, which CTest would take for "skipped".
    # One input may take a minute before it counts as a hang: at the lowest
    # priority on a busy machine, a quick input can wait seconds for a core.
    UBSAN_OPTIONS=print_stacktrace=1 nice -n 19 "$binary" "$corpus" "$here/corpus/$name" \
        -max_total_time="$seconds" -timeout=60 -error_exitcode=1 -timeout_exitcode=1 \
        -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" >"$log" 2>&1
    rc=$?
    local runs rate
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    if [ $rc != 0 ]; then
        echo "FAILED: $name (exit code $rc)"
        grep -E "ERROR|property broken|runtime error|SUMMARY|Test unit written" "$log" | head -20
        return 1
    fi
    echo "$name: ${runs:-?} executions in $seconds s, ${rate:-?} per second"
}

if [ "${1:-}" = "--smoke" ]; then
    seconds=$2 name=$3
    dir=${TANDEM_FUZZ_DIR:?TANDEM_FUZZ_DIR must be set}
    scratch=$(mktemp -d)
    fuzz "$name" "$seconds" "$scratch/corpus" "$scratch/log"
    rc=$?
    [ $rc = 0 ] || tail -40 "$scratch/log"
    rm -rf "$scratch"
    exit $rc
fi

seconds=${1:-60}
shift || true
build=$root/build/native
dir=$build/fuzz
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null || exit 1
cmake --build "$build" -j 2 --target fuzz_targets || {
    echo "run.sh: the fuzz targets could not be built (they need clang and libclang-rt-14-dev)" >&2
    exit 1
}
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
    for f in "$here"/*_fuzz.cpp; do n=$(basename "$f"); targets+=("${n%_fuzz.cpp}"); done
fi
mkdir -p "$dir/logs"
status=0
for name in "${targets[@]}"; do
    fuzz "$name" "$seconds" "$dir/corpus/$name" "$dir/logs/$name.log" || status=1
done
exit $status
