#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, address and undefined sanitizers, warnings as errors) into
# $VANTORA_FUZZ_BUILD_DIR (default: build-fuzz) and runs every target at once for SECONDS each (default 60),
# starting from its seed corpus in fuzz/corpus. New inputs go to the build folder's corpus, findings to its
# findings folder; any finding fails the run.
# A long campaign: bash scripts/fuzz.sh 3600 (or VANTORA_FUZZ_JOBS=N for N workers per target).
# `bash scripts/fuzz.sh build` builds the suite there too (CI runs it in that tree), with the programs it
# starts; the benchmarks and load tools, which nothing runs sanitized, are left to the other builds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VANTORA_FUZZ_BUILD_DIR:-build-fuzz}"
# Assertions on, -O1 (the sanitizers are slow without optimising), line tables for the reports, and
# lld, which links the sanitized suite four times as fast as ld.
configure=(-DCMAKE_CXX_COMPILER=clang++-14 -DVANTORA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
if [ "${1:-}" = build ]; then
    VANTORA_BUILD_DIR="$build_dir" VANTORA_BUILD_TARGET=vantora_tests bash scripts/build.sh "${configure[@]}"
    cmake --build "$build_dir" --target vantora_fuzz_targets
    exit
fi
seconds="${1:-60}"
jobs="${VANTORA_FUZZ_JOBS:-1}"
VANTORA_BUILD_DIR="$build_dir" VANTORA_BUILD_TARGET=vantora_fuzz_targets bash scripts/build.sh "${configure[@]}"

mkdir -p "$build_dir/findings" "$build_dir/logs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
parallel=()
if [ "$jobs" -gt 1 ]; then
    parallel=(-jobs="$jobs" -workers="$jobs")
fi
pids=()
names=()
for seeds in fuzz/corpus/*/; do
    name="$(basename "$seeds")"
    work="$build_dir/corpus/$name"
    mkdir -p "$work"
    "$build_dir/fuzz/$name" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        "${parallel[@]}" -artifact_prefix="$build_dir/findings/$name-" \
        -print_final_stats=1 >"$build_dir/logs/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
done
failed=0
for k in "${!pids[@]}"; do
    if wait "${pids[$k]}"; then
        echo "${names[$k]}: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build_dir/logs/${names[$k]}.log" |
            tail -1 | grep -o '[0-9]*$') runs, no finding"
    else
        echo "${names[$k]}: FINDING (see $build_dir/logs/${names[$k]}.log and $build_dir/findings/)"
        tail -n 40 "$build_dir/logs/${names[$k]}.log"
        failed=1
    fi
done
exit "$failed"
