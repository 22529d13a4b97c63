#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang 16 into build-fuzz/ and runs every one of them
# for SECONDS (default 60) on a copy of its seed corpus, fuzz/corpus_NAME for NAME_fuzzer, all at
# once. Prints each target's last status line (runs, coverage); fails when any target finds a
# crash, naming the file libFuzzer left that reproduces it. Other arguments go to every fuzzer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
QM_FUZZ=1 "$root/scripts/deps.sh"
build="${QM_FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=(bridge_receive rules_parser layout_load png_decode particle_load settings_store plist_parse)

CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_BUILD_FUZZ=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"
pids=()
for target in "${targets[@]}"; do
    cp -r "$root/fuzz/corpus_$target" "$runs/$target"
    # Standard error is closed for the inputs: the loaders log every malformed file there.
    "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -close_fd_mask=2 \
        -artifact_prefix="$runs/$target-" "$@" "$runs/$target" >"$runs/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}"; then
        echo "$target: $(grep -E '^#[0-9]+' "$runs/$target.log" | tail -1)"
    else
        failed=1
        echo "$target: FAILED ($runs/$target.log)"
        grep -E 'ERROR|SUMMARY|Test unit written' "$runs/$target.log" || tail -20 "$runs/$target.log"
    fi
done
exit "$failed"
