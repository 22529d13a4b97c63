#!/usr/bin/env bash
# Runs every benchmark in one go and writes BENCHMARKS.md at the repository root: each figure
# beside its goal and the command that produced it. About 15 minutes on a 15-core machine; the
# long runs (the demo drawing every frame, the window runs under Xvfb) go side by side, each on
# two cores of its own (the idlest ones), so fewer than 12 cores make the pairs share cores.
#   QM_BENCH_REPEAT   repetitions of the short measures (default 5); the minimum is reported
#   QM_BENCH_OUT      where the raw results go (default a new folder under /tmp)
set -euo pipefail
# One block, read whole before it runs: editing the script during a run cannot change the run.
{
root="$(cd "$(dirname "$0")/.." && pwd)"
QM_BENCH=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${QM_BUILD_DIR:-$root/build}"
repeat="${QM_BENCH_REPEAT:-5}"
out="${QM_BENCH_OUT:-$(mktemp -d /tmp/qm-bench.XXXXXX)}"
mkdir -p "$out"
game="$build/app/quillmarr"
demo_bench="$build/bench/demo_bench"
cores="$(nproc)"
echo "bench: raw results in $out"

# Two cores per measure, the idlest first (scripts/idlest_cores.py). Pair N is the 2N-th and
# (2N+1)-th of them, wrapping round on a small machine.
mapfile -t idlest < <(python3 "$root/scripts/idlest_cores.py")
pair() { echo "${idlest[$(((2 * $1) % cores))]},${idlest[$(((2 * $1 + 1) % cores))]}"; }

# What the report says about the machine and the run.
{
    echo "date_start=$(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "nproc=$cores"
    echo "cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
    echo "load_start=$(cut -d' ' -f1-3 /proc/loadavg)"
    echo "commit=$(git -C "$root" rev-parse --short HEAD)"
    echo "root=$root"
    echo "repeat=$repeat"
} > "$out/machine.txt"

# One run of the game: `run NAME CORES COMMAND...` notes the launch time, the peak memory and
# the times (/usr/bin/time), with the event log and the frame times beside them.
run() {
    local name="$1" on="$2"
    shift 2
    rm -rf "$out/$name.data" "$out/$name.gallery"
    echo "${note:-}LP_NUM_THREADS=2 taskset -c $on $* --data-dir D --gallery G --seed 1" \
        "--events $out/$name.events --frame-times $out/$name.frames" > "$out/$name.cmd"
    date +%s.%N > "$out/$name.launch"
    LP_NUM_THREADS=2 taskset -c "$on" /usr/bin/time -f '%e %U %S %M' -o "$out/$name.time" \
        "$@" --data-dir "$out/$name.data" --gallery "$out/$name.gallery" --seed 1 \
        --events "$out/$name.events" --frame-times "$out/$name.frames" \
        > "$out/$name.stdout" 2> "$out/$name.stderr" || echo "bench: $name failed" >&2
    rm -rf "$out/$name.data" "$out/$name.gallery"
}

# A window run under its own Xvfb, the server on the same two cores as the game.
window_run() {
    local name="$1" on="$2"
    shift 2
    local fifo="$out/$name.display"
    rm -f "$fifo"
    mkfifo "$fifo"
    taskset -c "$on" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$fifo" \
        2> "$out/$name.xvfb" &
    local server=$!
    local display
    if ! read -r display < "$fifo"; then
        echo "bench: Xvfb did not start for $name" >&2
        return
    fi
    rm -f "$fifo"
    DISPLAY=":$display" note="(under taskset -c $on Xvfb -displayfd 3) " run "$name" "$on" "$@"
    kill "$server"
    wait "$server" 2> /dev/null || true
}

# The long runs, side by side.
window_run window "$(pair 0)" "$game" --autoplay &
window_run window-nojava "$(pair 1)" "$game" --autoplay --no-java &
run draw "$(pair 2)" "$game" --headless --autoplay --draw-every-frame &
run draw-nojava "$(pair 3)" "$game" --headless --autoplay --draw-every-frame --no-java &
run draw-unseen "$(pair 4)" "$demo_bench" --draw-unseen --headless --autoplay \
    --draw-every-frame --no-java &

# The short ones, one after another on a pair of their own.
short="$(pair 5)"
for program in render_bench game_frame_bench layout_bench scheduler_bench touch_dispatch_bench \
    settings_store_bench bridge_bench; do
    # Eleven layouts both ways: a shorter run of each keeps the program to a minute.
    extra=()
    [ "$program" = game_frame_bench ] && extra=(--benchmark_min_time=0.1)
    echo "taskset -c $short $build/bench/$program --benchmark_repetitions=$repeat ${extra[*]}" \
        "--benchmark_enable_random_interleaving=true" > "$out/$program.cmd"
    LP_NUM_THREADS=2 taskset -c "$short" "$build/bench/$program" \
        --benchmark_repetitions="$repeat" "${extra[@]}" --benchmark_enable_random_interleaving=true \
        --benchmark_format=json --benchmark_out="$out/$program.json" > /dev/null 2>&1 ||
        echo "bench: $program failed" >&2
done
for ((i = 1; i <= repeat; i++)); do
    run "nodraw-$i" "$short" "$game" --headless --autoplay
    run "nodraw-nojava-$i" "$short" "$game" --headless --autoplay --no-java
    run "serial-$i" "$short" "$demo_bench" --no-preload --headless --autoplay --no-java
done
# The soak: one process playing the game over and over; its peak memory must not grow with
# the number of plays.
for plays in 1 2 6 12 24; do
    run "soak-$plays" "$short" "$game" --headless --autoplay --plays "$plays"
done
echo "$build/tests/host_tests --gtest_filter='UnseenQuadsTest.*'" > "$out/unseen.cmd"
if "$build/tests/host_tests" --gtest_filter='UnseenQuadsTest.*' > "$out/unseen.txt" 2>&1; then
    echo pass > "$out/unseen.result"
else
    echo fail > "$out/unseen.result"
fi

wait
echo "load_end=$(cut -d' ' -f1-3 /proc/loadavg)" >> "$out/machine.txt"
echo "date_end=$(date -u '+%Y-%m-%d %H:%M UTC')" >> "$out/machine.txt"
python3 "$root/scripts/bench_report.py" "$out" > "$root/BENCHMARKS.md"
echo "bench: wrote $root/BENCHMARKS.md"
exit
}
